#include "log/LogDeliveryGate.h"

void LogDeliveryGate::Open(const void* context) {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = context;
}

void LogDeliveryGate::Close(const void* context) {
    std::unique_lock<std::mutex> guard(lock_);
    if (open_ == context) open_ = nullptr;
    idle_.wait(guard, [this] { return inFlight_ == 0; });
}

bool LogDeliveryGate::IsOpen(const void* context) {
    std::lock_guard<std::mutex> guard(lock_);
    return context != nullptr && open_ == context;
}

LogDeliveryGate::Pass::Pass(LogDeliveryGate& gate, const void* context) : gate_(gate) {
    std::lock_guard<std::mutex> guard(gate_.lock_);
    entered_ = context != nullptr && gate_.open_ == context;
    if (entered_) ++gate_.inFlight_;
}

LogDeliveryGate::Pass::~Pass() {
    if (!entered_) return;
    std::lock_guard<std::mutex> guard(gate_.lock_);
    if (--gate_.inFlight_ == 0) gate_.idle_.notify_all();
}
