#include "modes/LcgRandom.h"

LcgRandom::LcgRandom() {
    Next();
}

int LcgRandom::Next() {
    // Unsigned arithmetic wraps modulo 2^32, which is exactly the generator's modulus.
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 32767u);
}
