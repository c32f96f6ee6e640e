#pragma once

#include <map>
#include <mutex>

#include "common/TimeSource.h"

// A time that moves only when the test moves it. It starts at the steady clock's present, so
// that its time points look like the program's own.
class ManualTime final : public TimeSource {
public:
    Clock::time_point Now() const override {
        std::lock_guard lock(mutex);
        return now;
    }
    bool Passes() const override { return false; }
    void AddWaker(const void* key, std::function<void()> wake) override {
        std::lock_guard lock(mutex);
        wakers[key] = std::move(wake);
    }
    void RemoveWaker(const void* key) override {
        std::lock_guard lock(mutex);
        wakers.erase(key);
    }

    // Moves the time on by `by` and wakes whoever waits for it.
    void Advance(Clock::duration by) {
        std::lock_guard lock(mutex);
        now += by;
        for (const auto& [key, wake] : wakers) wake();
    }

private:
    mutable std::mutex mutex;
    Clock::time_point now = Clock::now();
    std::map<const void*, std::function<void()>> wakers;
};
