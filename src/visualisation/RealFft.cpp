#include "visualisation/RealFft.h"

#include <cmath>
#include <cstring>
#include <numbers>

template <typename Real>
RealFft<Real>::RealFft(std::size_t n)
    : size(n),
      reversed(n / 2),
      stageRe(n / 2),
      stageIm(n / 2),
      splitRe(n / 4 + 1),
      splitIm(n / 4 + 1),
      workRe(n / 2),
      workIm(n / 2) {
    const std::size_t points = n / 2;
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < points) ++bits;
    for (std::size_t i = 0; i < points; ++i) {
        std::uint32_t r = 0;
        for (unsigned b = 0; b < bits; ++b)
            if (i & (std::size_t{1} << b)) r |= std::uint32_t{1} << (bits - 1 - b);
        reversed[i] = r;
    }
    // The tables come from double precision whatever Real is, so that the float variant loses
    // nothing to accumulated rotation.
    for (std::size_t half = 1; half < points; half <<= 1) {
        for (std::size_t k = 0; k < half; ++k) {
            const double angle =
                -std::numbers::pi * static_cast<double>(k) / static_cast<double>(half);
            stageRe[half + k] = static_cast<Real>(std::cos(angle));
            stageIm[half + k] = static_cast<Real>(std::sin(angle));
        }
    }
    for (std::size_t k = 0; k <= n / 4; ++k) {
        const double angle =
            -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        splitRe[k] = static_cast<Real>(std::cos(angle));
        splitIm[k] = static_cast<Real>(std::sin(angle));
    }
}

template <typename Real>
void RealFft<Real>::Transform(std::span<const float> samples, std::span<float> re,
                              std::span<float> im) {
    const std::size_t points = size / 2;
    // Loaded straight into bit-reversed order, which spares the swap pass.
    for (std::size_t m = 0; m < points; ++m) {
        workRe[reversed[m]] = static_cast<Real>(samples[2 * m]);
        workIm[reversed[m]] = static_cast<Real>(samples[2 * m + 1]);
    }

    Real* const xr = workRe.data();
    Real* const xi = workIm.data();
    // The first stage's twiddle is 1: sums and differences of neighbours.
    for (std::size_t a = 0; a < points; a += 2) {
        const Real br = xr[a + 1];
        const Real bi = xi[a + 1];
        xr[a + 1] = xr[a] - br;
        xi[a + 1] = xi[a] - bi;
        xr[a] += br;
        xi[a] += bi;
    }
    // The stage of length 4: twiddles 1 and -i.
    for (std::size_t a = 0; a + 3 < points; a += 4) {
        const Real b0r = xr[a + 2];
        const Real b0i = xi[a + 2];
        const Real b1r = xi[a + 3];
        const Real b1i = -xr[a + 3];
        xr[a + 2] = xr[a] - b0r;
        xi[a + 2] = xi[a] - b0i;
        xr[a] += b0r;
        xi[a] += b0i;
        xr[a + 3] = xr[a + 1] - b1r;
        xi[a + 3] = xi[a + 1] - b1i;
        xr[a + 1] += b1r;
        xi[a + 1] += b1i;
    }
    // The later stages as 16-byte vector operations (four floats or two doubles a step); the
    // halves never overlap.
    typedef Real Lanes __attribute__((vector_size(16)));
    constexpr std::size_t kLanes = 16 / sizeof(Real);
    for (std::size_t half = 4; half < points; half <<= 1) {
        const Real* const wr = stageRe.data() + half;
        const Real* const wi = stageIm.data() + half;
        for (std::size_t start = 0; start < points; start += 2 * half) {
            Real* const ar = xr + start;
            Real* const ai = xi + start;
            Real* const br = ar + half;
            Real* const bi = ai + half;
            for (std::size_t k = 0; k < half; k += kLanes) {
                Lanes twr, twi, vbr, vbi, var, vai;
                std::memcpy(&twr, wr + k, sizeof twr);
                std::memcpy(&twi, wi + k, sizeof twi);
                std::memcpy(&vbr, br + k, sizeof vbr);
                std::memcpy(&vbi, bi + k, sizeof vbi);
                std::memcpy(&var, ar + k, sizeof var);
                std::memcpy(&vai, ai + k, sizeof vai);
                const Lanes tr = twr * vbr - twi * vbi;
                const Lanes ti = twr * vbi + twi * vbr;
                const Lanes outBr = var - tr;
                const Lanes outBi = vai - ti;
                const Lanes outAr = var + tr;
                const Lanes outAi = vai + ti;
                std::memcpy(br + k, &outBr, sizeof outBr);
                std::memcpy(bi + k, &outBi, sizeof outBi);
                std::memcpy(ar + k, &outAr, sizeof outAr);
                std::memcpy(ai + k, &outAi, sizeof outAi);
            }
        }
    }

    // The split: with Z the packed transform, E = (Z[k] + conj Z[-k]) / 2 is the transform of
    // the even samples, O = (Z[k] - conj Z[-k]) / 2i that of the odd ones, and bin k is
    // E + W^k O, bin n/2 - k is conj(E - W^k O) (W = exp(-2 pi i / n)). Bins k and n/2 - k come
    // from the same pair, so one pass over k = 0 .. n/4 fills them all.
    re[0] = static_cast<float>(xr[0] + xi[0]);
    im[0] = 0.0f;
    re[points] = static_cast<float>(xr[0] - xi[0]);
    im[points] = 0.0f;
    for (std::size_t k = 1; k <= points / 2; ++k) {
        const std::size_t mirror = points - k;
        const Real evenRe = (xr[k] + xr[mirror]) * Real(0.5);
        const Real evenIm = (xi[k] - xi[mirror]) * Real(0.5);
        // O = (Z[k] - conj Z[-k]) / 2i, written out.
        const Real oddRe = (xi[k] + xi[mirror]) * Real(0.5);
        const Real oddIm = -(xr[k] - xr[mirror]) * Real(0.5);
        const Real twistedRe = splitRe[k] * oddRe - splitIm[k] * oddIm;
        const Real twistedIm = splitRe[k] * oddIm + splitIm[k] * oddRe;
        re[k] = static_cast<float>(evenRe + twistedRe);
        im[k] = static_cast<float>(evenIm + twistedIm);
        re[mirror] = static_cast<float>(evenRe - twistedRe);
        im[mirror] = static_cast<float>(-(evenIm - twistedIm));
    }
}

template class RealFft<float>;
template class RealFft<double>;
