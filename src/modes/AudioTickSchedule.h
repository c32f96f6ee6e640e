#pragma once

#include <chrono>

// When an audio page ticks. Ticks follow the capture's packets, so that a frame is built as
// soon as new audio is there instead of at a timer's next turn; a fallback timer keeps the page
// ticking while no packet comes (silence that the server does not send, a stopped stream), so
// that bars and peaks still fall.
//
// Ticks are due one update interval apart. A packet ticks the page when it arrives at most half
// a packet before the due time: of the packets around a due time it is the first one whose
// audio is likely to be the newest at that time. The fallback ticks when the due time is more
// than a packet past, so it leaves that packet its chance. The next due time counts on from the
// previous due time, not from the tick, so the average rate stays one tick per interval and
// everything the pages count in ticks (smoothing, peak hold, peak fall) keeps its timing.
//
// Packets clearly louder than the ones before them (an onset: a beat, a note) tick the page at
// once, so that the onset does not wait for the next due time, up to an interval. The due times
// stay where they are: such a tick takes the next one's place, so the rate is unchanged. The
// schedule runs up to two ticks ahead: a note that begins late in a packet is louder again in
// the next packet, and the spectrum's window, which weighs the newest samples little, often
// shows it only then.
class AudioTickSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // Starts a run: the first tick is due one interval from `now`.
    void Start(Clock::time_point now, Clock::duration interval);
    // A new interval counts from the next tick on.
    void SetInterval(Clock::duration interval);

    // Packets of `packetLength` arrived at `now`, `louder` than the ones before them or not;
    // true when the page ticks now.
    bool PacketArrived(Clock::time_point now, Clock::duration packetLength, bool louder = false);
    // The fallback timer fired at `now`; true when the page ticks now.
    bool FallbackFired(Clock::time_point now);

    Clock::time_point Due() const { return due; }
    // The earliest time at which the next packet ticks the page, if it is as long as the last
    // one. Before the first packet their length is unknown, and the first may be up to an
    // interval long.
    Clock::time_point TickableFrom() const {
        return packetSeen ? due - halfPacket : due - interval / 2;
    }
    // The earliest time at which louder packets tick the page: two ticks ahead of the schedule.
    Clock::time_point LouderTickableFrom() const { return due - 2 * interval; }
    // When the fallback timer is to fire next: a packet past the due time.
    Clock::time_point FallbackAt() const { return due + 2 * halfPacket; }

private:
    void Ticked(Clock::time_point now);

    Clock::time_point due{};
    Clock::duration interval{};
    // Half of the last packet's length; 0 for packets as long as an interval or longer.
    Clock::duration halfPacket{};
    bool packetSeen = false;
};
