#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/CaptureEngine.h"

// The level pairs a capture engine reports, as the capture tests of both platforms read them.
struct Levels {
    float left;
    float right;
};

// Collects `count` level pairs as they arrive; fewer when they stop coming.
inline std::vector<Levels> CollectLevels(CaptureEngine& engine, std::size_t count) {
    using namespace std::chrono_literals;
    std::vector<Levels> levels;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (levels.size() < count && std::chrono::steady_clock::now() < deadline) {
        Levels pair;
        if (engine.PopLevels(pair.left, pair.right)) {
            levels.push_back(pair);
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    return levels;
}

inline float Median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0f : values[values.size() / 2];
}

// A sine of `amplitude` measured as `measured`, to 1 %.
inline void ExpectRms(float measured, float amplitude) {
    const float expected = amplitude / std::sqrt(2.0f);
    EXPECT_NEAR(measured, expected, 0.01f * expected);
}
