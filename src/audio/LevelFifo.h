#pragma once

#include <array>
#include <cstdint>

// Level pairs from the capture thread to the consumer. One slot always stays free so that a
// full queue and an empty one differ: at most kSlots - 1 pairs are held. Not locked itself:
// the owner guards it.
class LevelFifo {
public:
    static constexpr std::int32_t kSlots = 64;

    // False, and the pair is dropped, when the queue is full.
    bool Push(float left, float right);
    // False, and the outputs are left alone, when the queue is empty.
    bool Pop(float& left, float& right);

private:
    struct Level {
        float left;
        float right;
    };

    std::int32_t levelRead = 0;   // oldest queued pair
    std::int32_t levelWrite = 0;  // next free slot
    std::array<Level, kSlots> levelFifo{};
};
