#include "ledout/StallWatch.h"

#include <algorithm>

StallWatch::StallWatch(Clock::duration limit, Clock::duration wireTimePerByte)
    : limit_(limit), wireTimePerByte_(std::max(wireTimePerByte, Clock::duration(1))) {}

bool StallWatch::Behind(std::size_t bytes, Clock::time_point now) {
    if (!behind_) {
        // What went through before the port fell behind does not count for the window.
        behind_ = true;
        since_ = now;
        passed_ = 0;
        return false;
    }
    passed_ += bytes;
    const Clock::duration window = now - since_;
    if (window < limit_) return false;
    const auto capacity = static_cast<std::size_t>(window / wireTimePerByte_);
    if (passed_ * kShareOfWire < capacity) return true;
    // Slow but moving: judge the next stretch on its own.
    since_ = now;
    passed_ = 0;
    return false;
}
