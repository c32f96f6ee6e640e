/*
 * Computes the linear RMS of the first two channels of an interleaved packet, reading float or
 * 16-bit samples as the format class says. A mono stream reads its one channel twice, so both
 * levels match.
 */
#include "audio/PacketLevels.h"

#include <cmath>

namespace {

// Maps a 16-bit sample into [-1, 1): -32768 becomes exactly -1.0 and 32767 just under 1.0.
constexpr double kInt16Scale = 1.0 / 32768.0;

}  // namespace

PacketLevels ComputePacketLevels(const void* data, std::uint32_t frames, const WaveFormat& format) {
    PacketLevels levels;
    if (data == nullptr || frames == 0 || format.channels == 0) return levels;

    const SampleClass sampleClass = ClassifyFormat(format);
    if (sampleClass == SampleClass::Unsupported) {
        levels.unsupportedFormat = true;
        return levels;
    }

    const std::uint32_t channels = format.channels;
    const std::uint32_t second = SecondChannelOffset(format);
    double sum0 = 0.0;
    double sum1 = 0.0;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const std::uint32_t first = frame * channels;
        double x0;
        double x1;
        if (sampleClass == SampleClass::Float) {
            x0 = ReadFloatSample(data, first);
            x1 = ReadFloatSample(data, first + second);
        } else {
            x0 = ReadSample<std::int16_t>(data, first) * kInt16Scale;
            x1 = ReadSample<std::int16_t>(data, first + second) * kInt16Scale;
        }
        sum0 += x0 * x0;
        sum1 += x1 * x1;
    }
    // Example: two frames whose first-channel samples are 0.6 and 0.8 give sqrt((0.36 + 0.64) /
    // 2), about 0.707.
    levels.left = static_cast<float>(std::sqrt(sum0 / frames));
    levels.right = static_cast<float>(std::sqrt(sum1 / frames));
    return levels;
}
