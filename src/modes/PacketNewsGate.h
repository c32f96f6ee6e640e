#pragma once

#include <atomic>
#include <chrono>

// Whether the capture thread tells an audio page about the packets it just stored. A packet
// can tick the page only from a point before the due time on (AudioTickSchedule::TickableFrom),
// a louder one from an earlier point (LouderTickableFrom); news of other packets would wake the
// GUI thread for nothing, a hundred times a second against the 40-67 ticks. The page sets the
// points after every tick and schedule change; the capture thread only reads them. When the
// packets grow longer, one of them may be held back although it could have ticked the page;
// the next packet or the fallback timer ticks it then.
class PacketNewsGate {
public:
    using Clock = std::chrono::steady_clock;

    // News is wanted for packets stored at `from` or later, and for louder ones stored at
    // `louderFrom` or later.
    void WantFrom(Clock::time_point from, Clock::time_point louderFrom) {
        from_.store(from.time_since_epoch().count());
        louderFrom_.store(louderFrom.time_since_epoch().count());
    }
    // News is wanted for every packet.
    void WantAll() {
        from_.store(Clock::duration::min().count());
        louderFrom_.store(Clock::duration::min().count());
    }

    bool Wanted(Clock::time_point now, bool louder) const {
        const Clock::rep from = louder ? louderFrom_.load() : from_.load();
        return now.time_since_epoch().count() >= from;
    }

private:
    std::atomic<Clock::rep> from_{Clock::duration::min().count()};
    std::atomic<Clock::rep> louderFrom_{Clock::duration::min().count()};
};
