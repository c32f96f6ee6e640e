/*
 * Holds an in-place radix-2 complex FFT and a Hann window filler. Fft first permutes both arrays
 * into bit-reversed index order, then merges butterflies of length 2, 4, ... n, turning each
 * twiddle by one complex step per butterfly instead of calling cos and sin for every one.
 */
#include "visualisation/Fft.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

void Fft(std::span<float> re, std::span<float> im) {
    const std::size_t n = re.size();
    if (im.size() != n || n < 2 || (n & (n - 1)) != 0) return;

    // j is i with its bits reversed, advanced by a reversed increment: leading ones are cleared
    // from the top, then the next bit is set. For n = 8, i = 1 gives j = 4 and i = 3 gives j = 6;
    // swapping only when i < j exchanges each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j &= ~bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }

    // Twiddles in double precision, values stored back as floats after every butterfly. The
    // complex products are written out: std::complex's multiply checks for infinities on every
    // call, which costs more than the butterfly itself.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const double stepRe = std::cos(angle);
        const double stepIm = std::sin(angle);
        const std::size_t half = len / 2;
        for (std::size_t start = 0; start < n; start += len) {
            double wRe = 1.0;
            double wIm = 0.0;
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t a = start + k;
                const std::size_t b = a + half;
                const double bRe = re[b];
                const double bIm = im[b];
                const double tRe = wRe * bRe - wIm * bIm;
                const double tIm = wRe * bIm + wIm * bRe;
                const double aRe = re[a];
                const double aIm = im[a];
                re[b] = static_cast<float>(aRe - tRe);
                im[b] = static_cast<float>(aIm - tIm);
                re[a] = static_cast<float>(aRe + tRe);
                im[a] = static_cast<float>(aIm + tIm);
                // nextRe holds the new real part so that wIm is formed from the old wRe.
                const double nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
}

void FillHannWindow(std::span<float> window) {
    const std::size_t n = window.size();
    // A single point gets 1, since the formula would divide by n - 1 = 0.
    if (n == 1) window[0] = 1.0f;
    if (n < 2) return;
    const double denominator = static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i)
        window[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / denominator));
}
