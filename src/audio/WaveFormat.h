#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Format tags of the wave format record an endpoint's mix format is described with.
inline constexpr std::uint16_t kWaveFormatPcm = 0x0001;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 0x0003;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The fields of a mix format the capture engine looks at. For the extensible tag the sample
// type is told by the first 32-bit word of the subformat GUID alone.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t subFormatTag = 0;
};

enum class SampleClass { Float, Int16, Unsupported };

SampleClass ClassifyFormat(const WaveFormat& format);

// A frame holds one sample of each channel; the second channel of a mono stream is its first.
inline std::uint32_t SecondChannelOffset(const WaveFormat& format) {
    return format.channels >= 2 ? 1 : 0;
}

// Packet memory comes from the audio service as bytes, so samples are copied out, never
// read through a cast pointer.
template <typename Sample>
inline Sample ReadSample(const void* data, std::uint32_t index) {
    Sample value;
    std::memcpy(&value, static_cast<const unsigned char*>(data) + index * sizeof(Sample),
                sizeof(Sample));
    return value;
}

// A float sample as the level and down-mix maths take it: NaN and infinities (a broken driver
// or a decoder glitch) are silence, so that one bad sample cannot poison a sum or a spectrum.
inline float ReadFloatSample(const void* data, std::uint32_t index) {
    const float value = ReadSample<float>(data, index);
    return std::isfinite(value) ? value : 0.0f;
}
