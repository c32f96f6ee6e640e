/*
 * Tracks one open context and, under one mutex, how many deliveries are inside: a Pass counts
 * itself in only while its context is open, and Close clears the context, then blocks until the
 * last leaving Pass signals a zero count.
 */
#include "log/LogDeliveryGate.h"

LogDeliveryGate& LogDeliveryGate::Instance() {
    // Deliberately leaked: a thread that logs during static destruction must still find it.
    static auto* gate = new LogDeliveryGate;
    return *gate;
}

void LogDeliveryGate::Open(const void* context) {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = context;
}

void LogDeliveryGate::Close(const void* context) {
    std::unique_lock<std::mutex> guard(lock_);
    if (open_ == context) open_ = nullptr;
    // The count covers deliveries of any context, so this waits for all of them, not only those of
    // the context being closed.
    idle_.wait(guard, [this] { return inFlight_ == 0; });
}

bool LogDeliveryGate::IsOpen(const void* context) {
    std::lock_guard<std::mutex> guard(lock_);
    return context != nullptr && open_ == context;
}

LogDeliveryGate::Pass::Pass(const void* context) {
    LogDeliveryGate& gate = Instance();
    std::lock_guard<std::mutex> guard(gate.lock_);
    entered_ = context != nullptr && gate.open_ == context;
    if (entered_) ++gate.inFlight_;
}

LogDeliveryGate::Pass::~Pass() {
    if (!entered_) return;
    LogDeliveryGate& gate = Instance();
    std::lock_guard<std::mutex> guard(gate.lock_);
    if (--gate.inFlight_ == 0) gate.idle_.notify_all();
}
