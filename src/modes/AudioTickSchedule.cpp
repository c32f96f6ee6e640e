#include "modes/AudioTickSchedule.h"

void AudioTickSchedule::Start(Clock::time_point now, Clock::duration newInterval) {
    interval = newInterval;
    halfPacket = {};
    packetSeen = false;
    due = now + interval;
}

void AudioTickSchedule::SetInterval(Clock::duration newInterval) {
    due += newInterval - interval;
    interval = newInterval;
    if (2 * halfPacket >= interval) halfPacket = {};
}

bool AudioTickSchedule::PacketArrived(Clock::time_point now, Clock::duration packetLength,
                                      bool louder) {
    // Packets as long as an interval or longer cannot time the ticks: every one of them would
    // tick, and the rate would follow the packets. The ticks then keep to their due times.
    halfPacket = packetLength < interval ? packetLength / 2 : Clock::duration{};
    packetSeen = true;
    if (now < (louder ? LouderTickableFrom() : due - halfPacket)) return false;
    Ticked(now);
    return true;
}

bool AudioTickSchedule::FallbackFired(Clock::time_point now) {
    if (now < FallbackAt()) return false;
    Ticked(now);
    return true;
}

void AudioTickSchedule::Ticked(Clock::time_point now) {
    due += interval;
    // After a long stall (a busy window, a suspended machine) the schedule starts afresh
    // instead of catching up with a burst of ticks.
    if (due <= now) due = now + interval;
}
