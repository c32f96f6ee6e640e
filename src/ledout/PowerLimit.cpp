#include "ledout/PowerLimit.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::uint64_t kFullChannel = 255;

// The estimate in 1/255 mA, where it is exact in whole numbers.
std::uint64_t ChannelDraw(const FrameLoad& load, const PowerBudget& budget) {
    return load.channelSum * budget.milliampsPerChannel;
}

std::uint64_t IdleDraw(const FrameLoad& load, const PowerBudget& budget) {
    return kFullChannel * load.ledCount * budget.idleMilliampsPerLed;
}

std::uint64_t Allowed(const PowerBudget& budget) {
    return kFullChannel * budget.supplyMilliamps;
}

// value -> floor(value x room / draw) for every channel value, with room < draw. Built by
// adding room step by step, so the rounding is exact without a division per entry.
std::array<std::uint8_t, 256> ScaleTable(std::uint64_t room, std::uint64_t draw) {
    std::array<std::uint8_t, 256> table{};
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    for (std::size_t value = 1; value < table.size(); ++value) {
        remainder += room;
        if (remainder >= draw) {  // room < draw: at most one step per value
            remainder -= draw;
            ++quotient;
        }
        table[value] = static_cast<std::uint8_t>(quotient);
    }
    return table;
}

// The channels of a frame as one run of bytes, which the loops below go through without
// caring which channel a byte belongs to.
static_assert(sizeof(Ws2812Color) == 3, "a frame must be a plain run of channel bytes");

const std::uint8_t* ChannelBytes(const Ws2812Frame& frame) {
    return reinterpret_cast<const std::uint8_t*>(frame.data());
}

std::uint8_t* ChannelBytes(Ws2812Frame& frame) {
    return reinterpret_cast<std::uint8_t*>(frame.data());
}

}  // namespace

FrameLoad MeasureFrameLoad(const Ws2812Frame& frame) {
    const std::uint8_t* channels = ChannelBytes(frame);
    const std::size_t count = frame.size() * 3;
    // Runs of a fixed length into a 32-bit sum, which the compiler turns into wide additions;
    // the 32-bit sum is emptied long before 255 x its run count could overflow it.
    constexpr std::size_t kRun = 64;
    constexpr std::size_t kRunsPerSum = 65536;
    std::uint64_t sum = 0;
    std::size_t i = 0;
    while (count - i >= kRun) {
        std::uint32_t partial = 0;
        for (std::size_t runs = 0; runs < kRunsPerSum && count - i >= kRun; ++runs, i += kRun) {
            for (std::size_t k = 0; k < kRun; ++k) partial += channels[i + k];
        }
        sum += partial;
    }
    for (; i < count; ++i) sum += channels[i];
    return {sum, frame.size()};
}

std::uint64_t EstimateMilliamps(const FrameLoad& load, const PowerBudget& budget) {
    const std::uint64_t draw = ChannelDraw(load, budget) + IdleDraw(load, budget);
    return (draw + kFullChannel - 1) / kFullChannel;
}

bool FitsBudget(const FrameLoad& load, const PowerBudget& budget) {
    return ChannelDraw(load, budget) + IdleDraw(load, budget) <= Allowed(budget);
}

PowerLimitResult LimitFramePower(Ws2812Frame& frame, const PowerBudget& budget) {
    return LimitFramePower(frame, MeasureFrameLoad(frame), budget, frame);
}

PowerLimitResult LimitFramePower(const Ws2812Frame& frame, const FrameLoad& load,
                                 const PowerBudget& budget, Ws2812Frame& out) {
    PowerLimitResult result;
    result.askedMilliamps = result.sentMilliamps = EstimateMilliamps(load, budget);
    // A dark frame has nothing left to cut; what the LEDs draw at rest is the supply's to give.
    const std::uint64_t draw = ChannelDraw(load, budget);
    if (draw == 0 || FitsBudget(load, budget)) return result;

    const std::uint64_t idle = IdleDraw(load, budget);
    const std::uint64_t room = Allowed(budget) > idle ? Allowed(budget) - idle : 0;
    const std::array<std::uint8_t, 256> scaled = ScaleTable(room, draw);
    const std::uint8_t* from = ChannelBytes(frame);
    std::uint8_t* to = ChannelBytes(out);
    for (std::size_t i = 0, count = frame.size() * 3; i < count; ++i) to[i] = scaled[from[i]];
    result.limited = true;
    result.sentMilliamps = EstimateMilliamps(MeasureFrameLoad(out), budget);
    return result;
}
