#pragma once

#include <mutex>

// A lock owned by one object; created with it and destroyed with it. std::mutex has a
// constexpr constructor and a destructor that does nothing, so a global Mutex is ready during
// static initialisation, before any code of the program runs, and code that runs during static
// destruction (a late log line) can still take it.
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// The process-wide lock (the log's) is the same class.
using StaticMutex = Mutex;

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
