#pragma once

#include <span>

// In-place forward complex FFT (iterative radix-2, decimation in time), no normalisation. The
// two arrays hold the real and imaginary parts; their common length must be a power of two.
// Arrays of different or non-power-of-two length are left untouched.
void Fft(std::span<float> re, std::span<float> im);

// Symmetric Hann window: entry i = 0.5 - 0.5 cos(2 pi i / (size - 1)); both ends are 0.
void FillHannWindow(std::span<float> window);
