#pragma once

// Maps a linear level to a 0..1 meter position on a decibel scale: `floorDb` (< 0) maps to 0,
// 0 dB and above to 1, linearly in dB between; a level of 0 or below is 0.
float LevelToMeterFraction(float level, float floorDb);

// Peak marker that holds for 20 calls after each new peak and then falls by 0.03 per call.
void UpdatePeakHold(float value, float& peak, int& hold);

inline constexpr int kPeakHoldTicks = 20;
inline constexpr float kPeakFallPerTick = 0.03f;
