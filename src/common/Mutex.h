#pragma once

#include <mutex>

// A lock owned by one object; created with it and destroyed with it. A process-wide lock that
// must be ready before any code runs is a StaticMutex ("common/StaticMutex.h").
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

template <typename LockType>
class ScopedLock {
public:
    explicit ScopedLock(LockType& lock) : lock_(lock) { lock_.Lock(); }
    ~ScopedLock() { lock_.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    LockType& lock_;
};
