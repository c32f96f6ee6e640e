#pragma once

#include <cstdint>

// The C runtime's linear congruential generator (multiplier 22695477, increment 1, 15-bit
// results). The animations use it so that every run shows the same random patterns.
class LcgRandom {
public:
    // The state the program starts with: seeded with 1 and advanced by one discarded draw.
    LcgRandom();

    // Advances the state and returns a value from 0 to 32767.
    int Next();

private:
    std::uint32_t state_ = 1;
};
