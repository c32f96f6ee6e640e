#include "ledout/PowerLimit.h"

#include <array>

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

}  // namespace

FrameLoad MeasureFrameLoad(const Ws2812Frame& frame) {
    std::uint64_t sum = 0;
    for (const Ws2812Color& colour : frame) sum += colour.r + colour.g + colour.b;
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
    PowerLimitResult result;
    const FrameLoad load = MeasureFrameLoad(frame);
    result.askedMilliamps = result.sentMilliamps = EstimateMilliamps(load, budget);
    // A dark frame has nothing left to cut; what the LEDs draw at rest is the supply's to give.
    const std::uint64_t draw = ChannelDraw(load, budget);
    if (draw == 0 || FitsBudget(load, budget)) return result;

    const std::uint64_t idle = IdleDraw(load, budget);
    const std::uint64_t room = Allowed(budget) > idle ? Allowed(budget) - idle : 0;
    const std::array<std::uint8_t, 256> scaled = ScaleTable(room, draw);
    for (Ws2812Color& colour : frame) {
        colour.r = scaled[colour.r];
        colour.g = scaled[colour.g];
        colour.b = scaled[colour.b];
    }
    result.limited = true;
    result.sentMilliamps = EstimateMilliamps(MeasureFrameLoad(frame), budget);
    return result;
}
