#pragma once

#include <chrono>
#include <functional>

// Where an engine that paces itself (the output engine, the strip preview) takes the time from.
// The program runs on the steady clock. A test runs on a time that moves only when the test
// moves it, so that what an engine does after a given time does not depend on how fast the
// machine is.
class TimeSource {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~TimeSource() = default;

    virtual Clock::time_point Now() const = 0;

    // True when the time passes by itself, so that a thread may sleep until a time point. A
    // time that moves only when told does not: a thread waiting for one of its time points
    // sleeps until it is woken, and the time wakes every waker it holds whenever it moves.
    virtual bool Passes() const = 0;
    // `wake` must only wake a thread (it may be called from any thread); `key` removes it.
    virtual void AddWaker(const void* key, std::function<void()> wake) = 0;
    virtual void RemoveWaker(const void* key) = 0;
};

// The steady clock: it passes by itself, so it keeps no wakers.
TimeSource& SteadyTime();
