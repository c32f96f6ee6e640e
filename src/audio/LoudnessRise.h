#pragma once

#include <cstdint>

// Notices the start of a note or a beat: audio clearly louder than the audio just before it.
// The audio pages tick early for such packets, so that an onset reaches the strip without
// waiting for the next tick.
//
// The capture thread feeds it the packets of each wake-up, every 10 or 20 ms. A wake-up rises
// when its mean square is at least twice the previous one's (3 dB louder) and the audio is
// above -60 dBFS, so that noise in a quiet stretch does not count.
class LoudnessRise {
public:
    // `squares`: the sum of the squared mono samples of `frames` frames.
    bool Rose(double squares, std::uint64_t frames);

private:
    double previousMeanSquare = 0.0;
};
