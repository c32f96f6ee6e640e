#pragma once

#include <condition_variable>
#include <mutex>

// The log hands a line to its listener after releasing its own lock, so a thread may still be
// on its way into the listener after the listener was unregistered. The gate closes that
// window: a delivery enters only while its context is open, and closing a context waits until
// every delivery that entered has left. After Close() no thread touches the context again, so
// its owner may be destroyed.
//
// The gate itself lives for the whole process (never destroyed), since a late delivery can
// reach it at any time.
class LogDeliveryGate {
public:
    static LogDeliveryGate& Instance();

    // Deliveries to `context` are let in from now on; any other context is closed.
    void Open(const void* context);
    // Lets no new delivery to `context` in and returns once no delivery is inside. Closing a
    // context that is not open still waits, so it is safe to call in any order.
    void Close(const void* context);
    bool IsOpen(const void* context);

    // Brackets one delivery on the calling thread; Entered() tells whether it may go ahead.
    class Pass {
    public:
        explicit Pass(const void* context);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        bool Entered() const { return entered_; }

    private:
        bool entered_;
    };

private:
    LogDeliveryGate() = default;

    std::mutex lock_;
    std::condition_variable idle_;
    const void* open_ = nullptr;
    unsigned inFlight_ = 0;
};
