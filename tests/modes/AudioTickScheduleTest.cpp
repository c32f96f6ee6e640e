#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

#include "common/MeterMath.h"
#include "modes/AudioTickSchedule.h"
#include "modes/PacketNewsGate.h"

namespace {

using namespace std::chrono_literals;
using Clock = AudioTickSchedule::Clock;
using Duration = Clock::duration;

struct Tick {
    Clock::time_point at;
    bool fromPacket;
};

// Runs a page's schedule over packets arriving at `packets` (sorted), with the fallback timer
// re-armed after every event as the page does, until `end`. Time is simulated: nothing waits.
// Packet i is louder than the ones before it where `louder[i]` is set.
// With a `gate`, the page hears only of the packets the gate lets through, as on the capture
// thread, and `news` counts them.
std::vector<Tick> Simulate(Duration interval, Duration packetLength,
                           const std::vector<Clock::time_point>& packets, Clock::time_point end,
                           const std::vector<bool>& louder = {},
                           Clock::time_point start = Clock::time_point{},
                           PacketNewsGate* gate = nullptr, std::size_t* news = nullptr) {
    AudioTickSchedule schedule;
    schedule.Start(start, interval);
    std::vector<Tick> ticks;
    std::size_t next = 0;
    for (;;) {
        if (gate != nullptr) gate->WantFrom(schedule.TickableFrom(), schedule.LouderTickableFrom());
        const Clock::time_point timer = schedule.FallbackAt();
        const bool packetFirst = next < packets.size() && packets[next] <= timer;
        const Clock::time_point now = packetFirst ? packets[next] : timer;
        if (now > end) break;
        if (packetFirst) {
            const bool isLouder = next < louder.size() && louder[next];
            ++next;
            if (gate != nullptr && !gate->Wanted(now, isLouder)) continue;
            if (news != nullptr) ++*news;
            if (schedule.PacketArrived(now, packetLength, isLouder)) ticks.push_back({now, true});
        } else if (schedule.FallbackFired(now)) {
            ticks.push_back({now, false});
        }
    }
    return ticks;
}

// Packets every `period` from `from` to `to`, each late by up to `jitter` (the server's and the
// window's scheduling).
std::vector<Clock::time_point> Packets(Duration period, Clock::time_point from,
                                       Clock::time_point to, Duration jitter = {}) {
    std::mt19937 random(7);
    std::uniform_int_distribution<Duration::rep> late(0, jitter.count());
    std::vector<Clock::time_point> packets;
    for (Clock::time_point at = from + period; at <= to; at += period)
        packets.push_back(at + Duration(late(random)));
    return packets;
}

// Every packet louder than the one before it with a chance of one in `oneIn` (music with many
// onsets, or noise that crosses the detector's threshold now and then).
std::vector<bool> SomeLouder(std::size_t count, unsigned oneIn) {
    std::mt19937 random(11);
    std::uniform_int_distribution<unsigned> draw(1, oneIn);
    std::vector<bool> louder(count);
    for (std::size_t i = 0; i < count; ++i) louder[i] = draw(random) == 1;
    return louder;
}

std::size_t TicksBetween(const std::vector<Tick>& ticks, Clock::time_point from,
                         Clock::time_point to) {
    return static_cast<std::size_t>(
        std::count_if(ticks.begin(), ticks.end(),
                      [&](const Tick& tick) { return tick.at >= from && tick.at < to; }));
}

Duration ShortestSpacing(const std::vector<Tick>& ticks) {
    Duration shortest = Duration::max();
    for (std::size_t i = 1; i < ticks.size(); ++i)
        shortest = std::min(shortest, ticks[i].at - ticks[i - 1].at);
    return shortest;
}

const Clock::time_point kStart{};

struct RateCase {
    Duration interval;
    Duration packet;
    Duration jitter;
};
const RateCase kRateCases[] = {
    {15ms, 5ms, 0ms},  {15ms, 10ms, 0ms},  {15ms, 10ms, 4ms}, {15ms, 20ms, 0ms},
    {25ms, 10ms, 0ms}, {25ms, 10ms, 4ms},  {25ms, 20ms, 9ms}, {25ms, 40ms, 0ms},
    {100ms, 5ms, 2ms}, {100ms, 10ms, 0ms}, {16ms, 11ms, 3ms},
};

TEST(AudioTickScheduleTest, EverySecondHasTheIntervalsTicksWhateverThePackets) {
    for (const RateCase& c : kRateCases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval / 1us << " us, packets "
                                        << c.packet / 1us << " us, jitter " << c.jitter / 1us);
        const auto end = kStart + 20s;
        const std::vector<Tick> ticks =
            Simulate(c.interval, c.packet, Packets(c.packet, kStart, end, c.jitter), end);
        const auto perSecond = static_cast<double>(1s / c.interval);
        for (auto second = kStart + 1s; second < end; second += 1s)
            EXPECT_NEAR(perSecond, TicksBetween(ticks, second, second + 1s), 1.01)
                << "second " << (second - kStart) / 1s;
        // Early by at most half a packet, late by at most a packet: never a burst.
        const Duration packetAtMost = std::min(c.packet, c.interval);
        EXPECT_GE(ShortestSpacing(ticks), c.interval - packetAtMost - c.jitter);
    }
}

TEST(AudioTickScheduleTest, LouderPacketsKeepTheRateAndRunAtMostTwoTicksAhead) {
    for (const RateCase& c : kRateCases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval / 1us << " us, packets "
                                        << c.packet / 1us << " us, jitter " << c.jitter / 1us);
        const auto end = kStart + 20s;
        const std::vector<Clock::time_point> packets = Packets(c.packet, kStart, end, c.jitter);
        const std::vector<Tick> ticks =
            Simulate(c.interval, c.packet, packets, end, SomeLouder(packets.size(), 3));
        const auto perSecond = static_cast<double>(1s / c.interval);
        // A second may begin with ticks that took the places of ones just after it.
        for (auto second = kStart + 1s; second < end; second += 1s)
            EXPECT_NEAR(perSecond, TicksBetween(ticks, second, second + 1s), 2.01)
                << "second " << (second - kStart) / 1s;
        // Tick k is due k + 1 intervals after the start; it comes at the earliest when tick k - 2
        // was due.
        for (std::size_t k = 1; k < ticks.size(); ++k)
            ASSERT_GE(ticks[k].at, kStart + c.interval * (static_cast<int>(k) - 1)) << "tick " << k;
    }
}

// An onset ticks the page on its own packet, wherever it falls between two due times, with the
// packet lengths the capture asks for.
TEST(AudioTickScheduleTest, ALouderPacketTicksThePageAtOnce) {
    for (const Duration packet : {10ms, 20ms}) {
        for (const Duration interval : {15ms, 25ms, 100ms}) {
            for (Duration phase = 0ms; phase < interval; phase += 1ms) {
                SCOPED_TRACE(testing::Message() << "packets " << packet / 1ms << " ms, interval "
                                                << interval / 1ms << " ms, phase " << phase / 1ms);
                const auto end = kStart + 2s;
                const std::vector<Clock::time_point> packets = Packets(packet, kStart, end);
                std::vector<bool> louder(packets.size());
                louder[50] = true;
                const std::vector<Tick> ticks =
                    Simulate(interval, packet, packets, end, louder, kStart + phase);
                EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(),
                                        [&](const Tick& tick) { return tick.at == packets[50]; }));
            }
        }
    }
}

// A note that begins late in a packet is louder again in the next one, which shows it better:
// that one ticks too. A third louder packet waits until the first of the ticks whose places the
// two took is due.
TEST(AudioTickScheduleTest, LouderPacketsDoNotTickMoreThanTwoTicksAhead) {
    AudioTickSchedule schedule;
    schedule.Start(kStart, 25ms);
    struct Step {
        Duration at;
        bool louder;
        bool ticks;
        Duration dueAfter;
    };
    const Step steps[] = {
        {10ms, false, false, 25ms},  {20ms, false, true, 50ms},   {30ms, true, true, 75ms},
        {40ms, true, true, 100ms},   {45ms, true, false, 100ms},  {50ms, false, false, 100ms},
        {90ms, false, false, 100ms}, {100ms, false, true, 125ms},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "packet at " << step.at / 1ms << " ms");
        EXPECT_EQ(step.ticks, schedule.PacketArrived(kStart + step.at, 10ms, step.louder));
        EXPECT_EQ(kStart + step.dueAfter, schedule.Due());
    }
}

// The meters count their peak hold and fall in ticks; over the schedule they take as long as
// they did on a fixed timer of the same interval, onsets or not.
TEST(AudioTickScheduleTest, PeakHoldAndFallLastAsLongAsOnAFixedTimer) {
    // A full-scale peak at the first tick, silence after it.
    float peak = 0.0f;
    int hold = 0;
    UpdatePeakHold(1.0f, peak, hold);
    std::size_t ticksToZero = 1;
    while (peak > 0.0f) {
        UpdatePeakHold(0.0f, peak, hold);
        ++ticksToZero;
    }
    for (const RateCase& c : kRateCases) {
        for (const unsigned louderOneIn : {0u, 3u}) {
            SCOPED_TRACE(testing::Message()
                         << "interval " << c.interval / 1us << " us, packets " << c.packet / 1us
                         << " us, louder one in " << louderOneIn);
            const auto end = kStart + 10s;
            const std::vector<Clock::time_point> packets = Packets(c.packet, kStart, end, c.jitter);
            const std::vector<bool> louder =
                louderOneIn == 0 ? std::vector<bool>{} : SomeLouder(packets.size(), louderOneIn);
            const std::vector<Tick> ticks = Simulate(c.interval, c.packet, packets, end, louder);
            ASSERT_LT(ticksToZero, ticks.size());
            const Duration onTheSchedule = ticks[ticksToZero - 1].at - ticks[0].at;
            const Duration onAFixedTimer = c.interval * static_cast<int>(ticksToZero - 1);
            EXPECT_LE(onTheSchedule > onAFixedTimer ? onTheSchedule - onAFixedTimer
                                                    : onAFixedTimer - onTheSchedule,
                      c.interval);
        }
    }
}

}  // namespace
