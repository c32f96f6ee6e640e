#pragma once

#include <atomic>
#include <chrono>

// Whether the capture thread tells an audio page about the packets it just stored. A packet
// can tick the page only from a point before the due time on (AudioTickSchedule::TickableFrom);
// news of earlier packets would wake the GUI thread for nothing, a hundred times a second
// against the 40-67 ticks. The page sets the point after every tick and schedule change; the
// capture thread only reads it. When the packets grow longer, one of them may be held back
// although it could have ticked the page; the next packet or the fallback timer ticks it then.
class PacketNewsGate {
public:
    using Clock = std::chrono::steady_clock;

    // News is wanted for packets stored at `from` or later.
    void WantFrom(Clock::time_point from) { from_.store(from.time_since_epoch().count()); }
    // News is wanted for every packet.
    void WantAll() { from_.store(Clock::duration::min().count()); }

    bool Wanted(Clock::time_point now) const {
        return now.time_since_epoch().count() >= from_.load();
    }

private:
    std::atomic<Clock::rep> from_{Clock::duration::min().count()};
};
