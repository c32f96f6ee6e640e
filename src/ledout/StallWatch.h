#pragma once

#include <chrono>
#include <cstddef>

// Tells a stalled adapter from a slow one. Whether a write call takes bytes says little: a
// pseudo-terminal, or a driver, nobody drains may still take a few bytes now and then. What
// counts is how many bytes went through while more were waiting, against what the wire could
// have carried in the same time. A port that passes less than a small share of that for the
// whole stall limit is stalled; a line that runs at a tenth of its rate is only slow.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    // A port stalls when it passes less than 1/kShareOfWire of the wire's capacity.
    static constexpr int kShareOfWire = 50;

    // `limit` is how long the port must lag before it counts as stalled; `wireTimePerByte` the
    // line's time for one byte.
    StallWatch(Clock::duration limit, Clock::duration wireTimePerByte);

    // The port kept up: nothing was left waiting for it.
    void KeptUp() { behind_ = false; }
    // The port is behind at `now`: bytes were waiting and it passed `bytes` of them since the
    // last call. True once it has been stalled for the whole limit.
    bool Behind(std::size_t bytes, Clock::time_point now);

    // When Behind should be called again even if nothing happens.
    Clock::time_point NextCheck() const { return since_ + limit_; }
    // Since when the port has been behind (only meaningful while it is).
    Clock::time_point Since() const { return since_; }

private:
    Clock::duration limit_;
    Clock::duration wireTimePerByte_;
    bool behind_ = false;
    Clock::time_point since_{};
    std::size_t passed_ = 0;
};
