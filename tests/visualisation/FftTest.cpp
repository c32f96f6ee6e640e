/*
 * Compares Fft, which works in place on separate real and imaginary float arrays, with a direct
 * double-precision DFT on random input at several power-of-two sizes. It then checks where a pure
 * tone lands, which arrays Fft must leave untouched, and the Hann window's shape.
 */
#include "visualisation/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Reference transform in O(n²) steps. Reducing k·t modulo n keeps each angle below 2π, so the
// double cosine and sine stay accurate even at n = 2048.
std::vector<std::complex<double>> DirectDft(const std::vector<float>& re,
                                            const std::vector<float>& im) {
    const std::size_t n = re.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum;
        for (std::size_t t = 0; t < n; ++t) {
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>((k * t) % n) / static_cast<double>(n);
            sum += std::complex<double>(re[t], im[t]) *
                   std::complex<double>(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

class FftAgainstDft : public testing::TestWithParam<std::size_t> {};

TEST_P(FftAgainstDft, MatchesTheDirectTransformOnRandomInput) {
    const std::size_t n = GetParam();
    // Seeding from n gives each size its own input, the same on every run.
    std::mt19937 random(static_cast<unsigned>(n) * 7919u + 1u);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int round = 0; round < 3; ++round) {
        std::vector<float> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i) {
            re[i] = sample(random);
            im[i] = round == 0 ? 0.0f : sample(random);  // real input, as the analysis uses it
        }
        const auto expected = DirectDft(re, im);
        Fft(re, im);
        // Float storage after every stage: the error grows with log2(n) and the sqrt(n)
        // magnitude of random input.
        const double tolerance = 1e-5 * std::sqrt(static_cast<double>(n)) * std::log2(n + 1.0);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_NEAR(re[k], expected[k].real(), tolerance) << "n " << n << " bin " << k;
            ASSERT_NEAR(im[k], expected[k].imag(), tolerance) << "n " << n << " bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FftAgainstDft, testing::Values(2, 4, 8, 64, 512, 2048));

TEST(Fft, PutsAPureToneIntoItsBin) {
    const std::size_t n = 2048;
    std::vector<float> re(n), im(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        re[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 100.0 * i / n));
    Fft(re, im);
    // A cosine of amplitude 1 with exactly 100 cycles splits into two halves of n/2 = 1024, at bin
    // 100 and at its mirror bin 1948. It leaks nothing into bin 101 because the cycles are whole.
    EXPECT_NEAR(std::hypot(re[100], im[100]), n / 2.0, 1e-2);
    EXPECT_NEAR(std::hypot(re[n - 100], im[n - 100]), n / 2.0, 1e-2);
    EXPECT_NEAR(std::hypot(re[101], im[101]), 0.0, 1e-2);
    EXPECT_NEAR(re[0], 0.0, 1e-2);  // no DC, no normalisation
}

TEST(Fft, LeavesMismatchedOrNonPowerOfTwoArraysAlone) {
    std::vector<float> re = {1, 2, 3}, im = {0, 0, 0};
    Fft(re, im);
    EXPECT_EQ(re, (std::vector<float>{1, 2, 3}));

    std::vector<float> re4 = {1, 2, 3, 4}, im2 = {0, 0};
    Fft(re4, im2);
    EXPECT_EQ(re4, (std::vector<float>{1, 2, 3, 4}));

    std::vector<float> one = {5}, oneIm = {0};
    Fft(one, oneIm);  // the transform of one sample is itself
    EXPECT_EQ(one[0], 5.0f);
}

TEST(HannWindow, IsSymmetricWithZeroEndsAndDenominatorSizeMinusOne) {
    std::vector<float> window(2048);
    FillHannWindow(window);
    // A denominator of 2047 makes both ends zero. The middle sample 1023 sits π/2047 short of the
    // peak, giving about 1 − 5.9e-7, hence the check above 0.999999.
    EXPECT_EQ(window[0], 0.0f);
    EXPECT_NEAR(window[2047], 0.0f, 1e-7);
    for (std::size_t i = 0; i < 2048; ++i) {
        const double expected = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / 2047.0);
        ASSERT_NEAR(window[i], expected, 1e-7) << i;
        ASSERT_NEAR(window[i], window[2047 - i], 1e-6) << i;
    }
    EXPECT_GT(window[1023], 0.999999f);
}

}  // namespace
