// Cost of a frame on its way to the port, without the write itself: the power limiter (a frame
// within the budget is only measured; one over it is measured and scaled into a frame of the
// limiter's own) next to the encoding into UART bytes that every frame goes through. The limiter
// must stay a small fraction of the encoding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ledout/PowerLimit.h"
#include "ledout/PowerLimiter.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"

namespace {

// Every LED different, so that the scale table is used over its whole range.
Ws2812Frame BrightFrame(std::size_t count) {
    Ws2812Frame frame(count);
    for (std::size_t i = 0; i < count; ++i) {
        frame[i] = {static_cast<std::uint8_t>(255 - i % 64), static_cast<std::uint8_t>(i * 7),
                    static_cast<std::uint8_t>(i * 13)};
    }
    return frame;
}

PowerLimitConf Conf(std::uint32_t supplyMilliamps) {
    PowerLimitConf conf;
    conf.enabled = true;
    conf.budget.supplyMilliamps = supplyMilliamps;
    return conf;
}

void EncodeFrame(benchmark::State& state) {
    const Ws2812Frame frame = BrightFrame(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> buffer(frame.size() * kWs2812BytesPerLed);
    for (auto _ : state) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            Ws2812EncodeLed(frame[i].r, frame[i].g, frame[i].b, &buffer[i * kWs2812BytesPerLed]);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EncodeFrame)->Arg(300)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The pure function on a frame it scales; the copy restores the frame each round.
void LimitFramePowerOverBudget(benchmark::State& state) {
    const Ws2812Frame original = BrightFrame(static_cast<std::size_t>(state.range(0)));
    Ws2812Frame frame = original;
    const PowerBudget budget = Conf(4000).budget;
    for (auto _ : state) {
        frame = original;
        PowerLimitResult result = LimitFramePower(frame, budget);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(LimitFramePowerOverBudget)->Arg(300)->Arg(1024)->Unit(benchmark::kMicrosecond);

// What every page's frame costs in the program: the limiter in front of the port, within the
// budget (measured only) and over it (measured and scaled; the label text once a second).
void LimiterWithinBudget(benchmark::State& state) {
    const Ws2812Frame frame = BrightFrame(static_cast<std::size_t>(state.range(0)));
    Logger log;
    PowerLimiter limiter(log);
    limiter.SetConf(Conf(100000));
    PowerLimitNotice notice;
    for (auto _ : state) {
        const Ws2812Frame& sent = limiter.Apply(frame, PowerLimiter::Clock::now(), notice);
        benchmark::DoNotOptimize(sent.data());
    }
}
BENCHMARK(LimiterWithinBudget)->Arg(300)->Arg(1024)->Unit(benchmark::kMicrosecond);

void LimiterOverBudget(benchmark::State& state) {
    const Ws2812Frame frame = BrightFrame(static_cast<std::size_t>(state.range(0)));
    Logger log;
    PowerLimiter limiter(log);
    limiter.SetConf(Conf(4000));
    PowerLimitNotice notice;
    for (auto _ : state) {
        const Ws2812Frame& sent = limiter.Apply(frame, PowerLimiter::Clock::now(), notice);
        benchmark::DoNotOptimize(sent.data());
    }
}
BENCHMARK(LimiterOverBudget)->Arg(300)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
