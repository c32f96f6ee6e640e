/*
 * Keeps a circular window of mono samples. Append mixes each frame down to the mean of its first
 * two channels and stores it through Put, which overwrites the oldest sample once kSize are held.
 * CopyLatest reads the newest back in time order, and Serial counts every Put since Reset.
 */
#include "audio/SampleRing.h"

namespace {

// The mean of two 16-bit samples scaled to [-1, 1): (s0 + s1) / 2 / 32768.
constexpr float kInt16PairScale = 1.0f / 65536.0f;

}  // namespace

void SampleRing::Reset() {
    sampleWrite = 0;
    sampleCount = 0;
    serial = 0;
}

void SampleRing::Put(float sample) {
    sampleRing[sampleWrite] = sample;
    sampleWrite = (sampleWrite + 1) % kSize;
    // Count saturates while serial keeps climbing: after 5000 puts Count is 4096 and Serial is
    // 5000.
    if (sampleCount < kSize) ++sampleCount;
    ++serial;
}

double SampleRing::Append(const void* data, std::uint32_t frames, const WaveFormat& format,
                          bool silent) {
    if (format.channels == 0) return 0.0;
    if (silent) {
        for (std::uint32_t frame = 0; frame < frames; ++frame) Put(0.0f);
        return 0.0;
    }
    const SampleClass sampleClass = ClassifyFormat(format);
    if (data == nullptr || sampleClass == SampleClass::Unsupported) return 0.0;

    const std::uint32_t channels = format.channels;
    const std::uint32_t second = SecondChannelOffset(format);
    double squares = 0.0;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const std::uint32_t first = frame * channels;
        if (sampleClass == SampleClass::Float) {
            const float x0 = ReadFloatSample(data, first);
            const float x1 = ReadFloatSample(data, first + second);
            const float mono = (x0 + x1) * 0.5f;
            Put(mono);
            squares += mono * mono;
        } else {
            // Added as integers first, so that the sum of two full-scale samples stays exact.
            const int s0 = ReadSample<std::int16_t>(data, first);
            const int s1 = ReadSample<std::int16_t>(data, first + second);
            // For s0 = s1 = 32767 the integer sum 65534 times 1/65536 gives about 0.99997; s0 = s1
            // = -32768 gives exactly -1.
            const float mono = static_cast<float>(s0 + s1) * kInt16PairScale;
            Put(mono);
            squares += mono * mono;
        }
    }
    return squares;
}

std::uint32_t SampleRing::CopyLatest(float* destination, std::uint32_t maxCount) const {
    const std::uint32_t count = maxCount < sampleCount ? maxCount : sampleCount;
    // Starts count slots behind the write index; adding kSize first keeps the unsigned value from
    // wrapping, e.g. write 2 and count 5 give index 4093.
    std::uint32_t index = (sampleWrite + kSize - count) % kSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        destination[i] = sampleRing[index];
        index = (index + 1) % kSize;
    }
    return count;
}
