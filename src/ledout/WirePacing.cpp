#include "ledout/WirePacing.h"

#include <algorithm>
#include <cmath>

WirePacing::WirePacing(int baud, std::chrono::microseconds latchGap, std::size_t adapterFifoBytes)
    : nanosPerByte_(1e9 * kBitsPerByte / std::max(baud, 1)),
      latchGap_(latchGap),
      adapterFifo_(adapterFifoBytes) {}

WirePacing::Clock::duration WirePacing::WireTime(std::size_t bytes) const {
    const double nanos = std::ceil(nanosPerByte_ * static_cast<double>(bytes));
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(static_cast<long long>(nanos)));
}

WirePacing::Clock::duration WirePacing::FifoTime() const {
    return WireTime(std::min(adapterFifo_, frameBytes_));
}

void WirePacing::Sent(std::size_t bytes, Clock::time_point now) {
    end_ = std::max(now, end_) + WireTime(bytes);
    frameBytes_ += bytes;
}

WirePacing::Clock::time_point WirePacing::QueueCheckAt() const {
    return end_ - FifoTime();
}

bool WirePacing::QueueReported(std::size_t queued, Clock::time_point now) {
    if (queued > 0) {
        // The queued bytes have still to pass through the adapter's FIFO.
        end_ = std::max(end_, now + WireTime(queued) + FifoTime());
        return false;
    }
    // Empty at `now`: at most a FIFO's worth is left, which is out by now plus its wire time.
    next_ = std::max(end_, now + FifoTime()) + latchGap_;
    return true;
}
