#pragma once

#include <array>
#include <cstdint>

#include "audio/WaveFormat.h"

// The most recent mono samples (the mean of the first two channels), read as a sliding
// window. Not locked itself: the owner guards it.
class SampleRing {
public:
    static constexpr std::uint32_t kSize = 4096;

    void Reset();

    // A silent packet appends `frames` zeros, whatever its data and format; otherwise a packet
    // without data or in an unsupported format appends nothing. Returns the sum of the squares
    // of the samples appended: the packet's loudness comes free with the mixing.
    double Append(const void* data, std::uint32_t frames, const WaveFormat& format, bool silent);

    // Copies the newest min(maxCount, Count()) samples, oldest first; returns their number.
    std::uint32_t CopyLatest(float* destination, std::uint32_t maxCount) const;

    std::uint32_t Count() const { return sampleCount; }
    // How many samples were appended since Reset, however many the ring still holds: it changes
    // whenever a sample arrives, so a reader can tell new samples from those it saw.
    std::uint64_t Serial() const { return serial; }

private:
    void Put(float sample);

    std::array<float, kSize> sampleRing{};
    std::uint32_t sampleWrite = 0;  // next index to write
    std::uint32_t sampleCount = 0;  // valid samples, saturating at kSize
    std::uint64_t serial = 0;
};
