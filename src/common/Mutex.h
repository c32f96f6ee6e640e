#pragma once

#include <mutex>

// A lock owned by one object; created with it and destroyed with it.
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

// A process-wide lock. std::mutex has a constexpr constructor, so a global StaticMutex is
// ready during static initialisation, before any code of the program runs, and its destructor
// does nothing, so code that runs during static destruction (a late log line) can still take it.
class StaticMutex {
public:
    constexpr StaticMutex() = default;
    StaticMutex(const StaticMutex&) = delete;
    StaticMutex& operator=(const StaticMutex&) = delete;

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
