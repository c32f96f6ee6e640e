#pragma once

// The process-wide lock (the log's): ready during static initialisation, before any code of
// the program runs, and still usable during static destruction (a late log line). mingw's
// std::mutex cannot be constant-initialised, so this is a slim reader/writer lock, whose
// unlocked state is all zero and which needs no tear-down.
class StaticMutex {
public:
    constexpr StaticMutex() = default;
    StaticMutex(const StaticMutex&) = delete;
    StaticMutex& operator=(const StaticMutex&) = delete;

    void Lock();
    void Unlock();

private:
    // The SRWLOCK itself (one pointer); kept as its bare type so that <windows.h> stays out of
    // every file that logs.
    void* srwLock_ = nullptr;
};
