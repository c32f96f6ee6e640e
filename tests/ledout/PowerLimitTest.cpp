// The power budget: the current estimate of a frame and the one factor that scales an
// over-budget frame into the supply's budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ledout/PowerLimit.h"

namespace {

Ws2812Frame Uniform(std::size_t count, Ws2812Color colour) {
    return Ws2812Frame(count, colour);
}

// LEDs that differ from each other in every channel, dark ones included.
Ws2812Frame Mixed(std::size_t count) {
    Ws2812Frame frame(count);
    for (std::size_t i = 0; i < count; ++i) {
        frame[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i % 256),
                    static_cast<std::uint8_t>((i * i) % 251)};
    }
    return frame;
}

PowerBudget Budget(std::uint32_t supply, std::uint32_t perChannel = 20, std::uint32_t idle = 1) {
    PowerBudget budget;
    budget.supplyMilliamps = supply;
    budget.milliampsPerChannel = perChannel;
    budget.idleMilliampsPerLed = idle;
    return budget;
}

TEST(PowerEstimateTest, SumOfChannelsOver255TimesChannelCurrentPlusIdleRoundedUp) {
    struct Case {
        const char* title;
        Ws2812Frame frame;
        PowerBudget budget;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"empty frame", {}, Budget(2000), 0},
        {"one white LED", Uniform(1, {255, 255, 255}), Budget(2000), 61},
        {"one white LED, no idle current", Uniform(1, {255, 255, 255}), Budget(2000, 20, 0), 60},
        {"one red LED", Uniform(1, {255, 0, 0}), Budget(2000), 21},
        {"300 white LEDs", Uniform(300, {255, 255, 255}), Budget(4000), 18300},
        {"300 dark LEDs", Uniform(300, {}), Budget(4000), 300},
        {"300 dark LEDs drawing 10 mA", Uniform(300, {}), Budget(4000, 20, 10), 3000},
        {"channel value 1 rounds up", Uniform(1, {1, 0, 0}), Budget(2000, 20, 0), 1},
        {"value 51 at 5 mA is exactly 1 mA", Uniform(1, {51, 0, 0}), Budget(2000, 5, 0), 1},
        {"value 52 at 5 mA is just over", Uniform(1, {52, 0, 0}), Budget(2000, 5, 0), 2},
        {"5000 white LEDs at 60 mA", Uniform(5000, {255, 255, 255}), Budget(100000, 60, 10),
         950000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EstimateMilliamps(MeasureFrameLoad(c.frame), c.budget), c.expected) << c.title;
    }
}

TEST(PowerEstimateTest, FitsExactlyAtTheBudgetAndNotOneStepAbove) {
    // 255 x 3 x 20 / 255 = 60 mA, the idle current aside.
    EXPECT_TRUE(FitsBudget(MeasureFrameLoad(Uniform(1, {255, 255, 255})), Budget(60, 20, 0)));
    EXPECT_FALSE(FitsBudget(MeasureFrameLoad(Uniform(1, {255, 255, 255})), Budget(59, 20, 0)));
    // One channel step above 60 mA is 20/255 mA: over, although it rounds to 60.
    const FrameLoad load{766, 1};
    EXPECT_FALSE(FitsBudget(load, Budget(61, 20, 1)));
    EXPECT_TRUE(FitsBudget(load, Budget(62, 20, 1)));
}

bool DarkLedsAloneOver(std::size_t leds, const PowerBudget& budget) {
    return !FitsBudget(FrameLoad{0, leds}, budget);
}

// What every limited frame must satisfy: within budget (or black when the dark LEDs alone are
// over it), no channel brighter than asked, and one
// factor f with out = floor(in x f) for every channel.
void ExpectScaledByOneFactorWithinBudget(const Ws2812Frame& before, const Ws2812Frame& after,
                                         const PowerBudget& budget, const std::string& title) {
    ASSERT_EQ(after.size(), before.size()) << title;
    if (DarkLedsAloneOver(before.size(), budget)) {
        EXPECT_EQ(after, Ws2812Frame(before.size())) << title << ": the least the strip can draw";
        return;
    }
    EXPECT_TRUE(FitsBudget(MeasureFrameLoad(after), budget)) << title;
    // in -> out; one factor means one out per in, and out/in <= f < (out + 1)/in for all.
    std::map<unsigned, unsigned> outFor;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const unsigned in[] = {before[i].r, before[i].g, before[i].b};
        const unsigned out[] = {after[i].r, after[i].g, after[i].b};
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(out[k], in[k]) << title << ": LED " << i << " rounded up";
            const auto [entry, added] = outFor.emplace(in[k], out[k]);
            EXPECT_EQ(entry->second, out[k]) << title << ": value " << in[k] << " scaled two ways";
        }
    }
    outFor.erase(0);
    for (const auto& [in1, out1] : outFor) {
        for (const auto& [in2, out2] : outFor) {
            // out1/in1 < (out2 + 1)/in2, multiplied out.
            EXPECT_LT(std::uint64_t{out1} * in2, std::uint64_t{out2 + 1} * in1)
                << title << ": " << in1 << "->" << out1 << " and " << in2 << "->" << out2
                << " need different factors";
        }
    }
}

struct LimitCase {
    const char* title;
    Ws2812Frame frame;
    PowerBudget budget;
    bool limited;
    std::uint64_t asked;
    // The frame as it leaves, when the case fixes it; empty: checked by the rules alone.
    Ws2812Frame expected;
    // The lowest estimate the scaled frame may have: how close to the budget it must come.
    std::uint64_t atLeast;
};

TEST(PowerLimitTest, FramesOverBudgetAreScaledByOneFactorToFitUnderBudgetOnesAreKept) {
    const LimitCase cases[] = {
        {"under budget", Uniform(8, {255, 255, 255}), Budget(2000), false, 488,
         Uniform(8, {255, 255, 255}), 0},
        {"exactly at the budget", Uniform(1, {255, 255, 255}), Budget(60, 20, 0), false, 60,
         Uniform(1, {255, 255, 255}), 0},
        {"all black under", Uniform(300, {}), Budget(2000), false, 300, Uniform(300, {}), 0},
        {"all black, dark LEDs alone over the budget", Uniform(300, {}), Budget(100), false, 300,
         Uniform(300, {}), 0},
        {"empty frame", {}, Budget(100), false, 0, {}, 0},
        // (255 x 59) / (765 x 20) x 255 = 250.75
        {"one step over", Uniform(1, {255, 255, 255}), Budget(59, 20, 0), true, 60,
         Uniform(1, {250, 250, 250}), 59},
        // Room 10 - 1 = 9 mA of 20: 255 x 0.45 = 114.75
        {"one LED, one channel", Uniform(1, {255, 0, 0}), Budget(10), true, 21,
         Uniform(1, {114, 0, 0}), 10},
        // 3700 mA for the channels of 300 LEDs: 255 x 3700 / 18000 = 52.4
        {"300 white LEDs on a 4 A supply", Uniform(300, {255, 255, 255}), Budget(4000), true, 18300,
         Uniform(300, {52, 52, 52}), 3960},
        {"1024 white LEDs on a 10 A supply", Uniform(1024, {255, 255, 255}), Budget(10000), true,
         62464, Uniform(1024, {37, 37, 37}), 9900},
        {"1024 mixed LEDs on a 5 A supply", Mixed(1024), Budget(5000), true, 0, {}, 0},
        {"5000 mixed LEDs at the largest supply and channel current",
         Mixed(5000),
         Budget(100000, 60, 10),
         true,
         0,
         {},
         0},
        // The dark LEDs take 300 of the 305 mA: 5 mA for 300 x 3 channels at full, factor
        // 1/1080; every channel falls below 1.
        {"channels that fall below one step turn black", Uniform(300, {255, 255, 255}), Budget(305),
         true, 18300, Uniform(300, {}), 0},
        // Room of exactly 1/255 of the draw: 255 keeps 1, everything below turns black.
        {"factor exactly one step of full brightness", Ws2812Frame{{255, 254, 0}, {1, 0, 0}},
         Budget(2, 255, 0), true, 510, Ws2812Frame{{1, 0, 0}, {0, 0, 0}}, 1},
        {"idle current alone over the budget", Uniform(10, {200, 10, 0}), Budget(5, 20, 1), true, 0,
         Uniform(10, {}), 0},
    };
    for (const LimitCase& c : cases) {
        Ws2812Frame frame = c.frame;
        const PowerLimitResult result = LimitFramePower(frame, c.budget);
        EXPECT_EQ(result.limited, c.limited) << c.title;
        EXPECT_EQ(result.askedMilliamps, EstimateMilliamps(MeasureFrameLoad(c.frame), c.budget))
            << c.title;
        if (c.asked != 0) {
            EXPECT_EQ(result.askedMilliamps, c.asked) << c.title;
        }
        EXPECT_EQ(result.sentMilliamps, EstimateMilliamps(MeasureFrameLoad(frame), c.budget))
            << c.title;
        if (!c.expected.empty() || c.frame.empty()) {
            EXPECT_EQ(frame, c.expected) << c.title;
        }
        EXPECT_GE(result.sentMilliamps, c.atLeast) << c.title;
        if (c.limited) {
            if (!DarkLedsAloneOver(c.frame.size(), c.budget)) {
                EXPECT_LE(result.sentMilliamps, c.budget.supplyMilliamps) << c.title;
            }
            ExpectScaledByOneFactorWithinBudget(c.frame, frame, c.budget, c.title);
        } else {
            EXPECT_EQ(frame, c.frame) << c.title;
            EXPECT_EQ(result.sentMilliamps, result.askedMilliamps) << c.title;
        }
    }
}

// Rounding down costs less than one step per lit channel, so the scaled frame comes that close
// to the budget, and within 1 % of it where the scaled channels stay at 100 or more.
TEST(PowerLimitTest, ScaledFramesComeCloseToTheBudget) {
    for (std::uint32_t supply : {500u, 1000u, 2000u, 4000u, 7777u, 10000u}) {
        for (std::size_t leds : {64u, 300u, 1024u}) {
            for (Ws2812Color colour :
                 {Ws2812Color{255, 255, 255}, Ws2812Color{255, 128, 0}, Ws2812Color{0, 0, 255}}) {
                const std::string title = std::to_string(leds) + " LEDs on " +
                                          std::to_string(supply) + " mA, colour " +
                                          std::to_string(colour.r) + "/" +
                                          std::to_string(colour.g) + "/" + std::to_string(colour.b);
                Ws2812Frame frame = Uniform(leds, colour);
                const PowerBudget budget = Budget(supply);
                const PowerLimitResult result = LimitFramePower(frame, budget);
                if (!result.limited || DarkLedsAloneOver(leds, budget)) continue;
                const unsigned litChannels = (colour.r != 0) + (colour.g != 0) + (colour.b != 0);
                const std::uint64_t stepMilliamps =
                    leds * litChannels * budget.milliampsPerChannel / 255 + 1;
                EXPECT_LE(result.sentMilliamps, supply) << title;
                EXPECT_GE(result.sentMilliamps + stepMilliamps, supply) << title;
                const unsigned brightest = std::max({frame[0].r, frame[0].g, frame[0].b});
                if (brightest >= 100) {
                    EXPECT_GE(result.sentMilliamps * 100, std::uint64_t{supply} * 99) << title;
                }
                ExpectScaledByOneFactorWithinBudget(Uniform(leds, colour), frame, budget, title);
            }
        }
    }
}

TEST(PowerLimitTest, ChannelsTurnBlackOnlyWhereTheFactorTakesThemBelowOne) {
    // 10 LEDs: channel values 1 .. 255 spread so that the factor 0.1 applies: room = draw / 10.
    Ws2812Frame frame;
    for (unsigned v = 1; v <= 255; v += 3) {
        frame.push_back({static_cast<std::uint8_t>(v), 0, 0});
    }
    const FrameLoad load = MeasureFrameLoad(frame);
    // No idle current, 1 mA per channel: the channels may draw supply x 255 in 1/255 mA.
    // Choose the supply as a tenth of the channel draw, rounded down to whole mA.
    const std::uint32_t supply = static_cast<std::uint32_t>(load.channelSum / 255 / 10);
    const Ws2812Frame before = frame;
    const PowerLimitResult result = LimitFramePower(frame, Budget(supply, 1, 0));
    ASSERT_TRUE(result.limited);
    const double factor = static_cast<double>(supply) * 255 / static_cast<double>(load.channelSum);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const double exact = before[i].r * factor;
        if (exact >= 1.0 + 1e-9) {
            EXPECT_GT(frame[i].r, 0) << "value " << int{before[i].r};
        }
        if (exact < 1.0 - 1e-9) {
            EXPECT_EQ(frame[i].r, 0) << "value " << int{before[i].r};
        }
    }
    ExpectScaledByOneFactorWithinBudget(before, frame, Budget(supply, 1, 0), "spread values");
}

}  // namespace
