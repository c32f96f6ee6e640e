#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Forward FFT of real input, no normalisation: the n real samples are packed as n/2 complex
// points (even samples real, odd ones imaginary), run through an iterative radix-2 transform
// (decimation in time) and split into bins 0 .. n/2, half the work of a complex transform of
// the same length. `Real` is the precision of the tables and the arithmetic; input and output
// are floats either way. The tables are built once, for one size.
template <typename Real>
class RealFft {
public:
    // `size` is a power of two, at least 4.
    explicit RealFft(std::size_t size);

    std::size_t Size() const { return size; }

    // Transforms samples[0 .. Size() - 1] into re/im[0 .. Size() / 2] (Size() / 2 + 1 bins);
    // the bins above are the mirror images of these for real input.
    void Transform(std::span<const float> samples, std::span<float> re, std::span<float> im);

private:
    std::size_t size;
    std::vector<std::uint32_t> reversed;  // bit-reversed index of each packed point
    // Twiddles of the packed transform, one run per stage: entry half + k is
    // exp(-2 pi i k / (2 half)) for the stage that joins transforms of length half.
    std::vector<Real> stageRe;
    std::vector<Real> stageIm;
    // exp(-2 pi i k / size), k = 0 .. size / 4, for the split into bins.
    std::vector<Real> splitRe;
    std::vector<Real> splitIm;
    std::vector<Real> workRe;
    std::vector<Real> workIm;
};

extern template class RealFft<float>;
extern template class RealFft<double>;
