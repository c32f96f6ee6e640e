#pragma once

#include <chrono>
#include <thread>

// Polls `condition` until it holds; false when it still does not after `limit`. Tests wait this
// way for what another thread or process brings about instead of for a fixed time, which a
// loaded machine can overrun; the limit only ends a test that would otherwise hang.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
