/*
 * A fixed ring of level pairs: Push advances the write index and Pop the read index, both modulo
 * kSlots, and equal indices mean the ring is empty.
 */
#include "audio/LevelFifo.h"

bool LevelFifo::Push(float left, float right) {
    const std::int32_t next = (levelWrite + 1) % kSlots;
    if (next == levelRead) return false;
    levelFifo[levelWrite] = {left, right};
    levelWrite = next;
    return true;
}

bool LevelFifo::Pop(float& left, float& right) {
    if (levelRead == levelWrite) return false;
    left = levelFifo[levelRead].left;
    right = levelFifo[levelRead].right;
    levelRead = (levelRead + 1) % kSlots;
    return true;
}
