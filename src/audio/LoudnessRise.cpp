/*
 * Reports whether a wake-up's mean square is at least twice the previous one and above the floor.
 * Each call with frames replaces the stored value, rise or not, while zero frames leave it
 * untouched.
 */
#include "audio/LoudnessRise.h"

namespace {

constexpr double kRiseFactor = 2.0;
constexpr double kFloorMeanSquare = 1e-6;  // -60 dBFS

}  // namespace

bool LoudnessRise::Rose(double squares, std::uint64_t frames) {
    if (frames == 0) return false;
    const double meanSquare = squares / static_cast<double>(frames);
    const bool rose =
        meanSquare >= kFloorMeanSquare && meanSquare >= kRiseFactor * previousMeanSquare;
    previousMeanSquare = meanSquare;
    return rose;
}
