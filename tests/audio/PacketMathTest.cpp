/*
 * Tests the sample math behind capture. ClassifyFormat sorts a WaveFormat into Float, Int16 or
 * Unsupported. ComputePacketLevels gives the RMS of the first two channels, flagging unsupported
 * formats. SampleRing::Append down-mixes frames to mono samples, writing zeros for silent packets.
 * Both ComputePacketLevels and Append treat NaN and infinite samples as zero. Every format here is
 * built at 48000 Hz by Format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/PacketLevels.h"
#include "audio/SampleRing.h"
#include "audio/WaveFormat.h"

namespace {

// data1 is stored as the subformat tag; in these cases it matters only with the extensible tag.
WaveFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                  std::uint32_t data1 = 0) {
    WaveFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.sampleRate = 48000;
    format.bitsPerSample = bits;
    format.subFormatTag = data1;
    return format;
}

const WaveFormat kFloatStereo = Format(kWaveFormatIeeeFloat, 2, 32);
const WaveFormat kFloatMono = Format(kWaveFormatIeeeFloat, 1, 32);
const WaveFormat kInt16Stereo = Format(kWaveFormatPcm, 2, 16);
const WaveFormat kInt16Mono = Format(kWaveFormatPcm, 1, 16);
const WaveFormat kPcm24Stereo = Format(kWaveFormatPcm, 2, 24);

// The buffer is sized to the ring's capacity and then cut to the count CopyLatest returns, so only
// the samples actually held are compared.
std::vector<float> RingContents(const SampleRing& ring) {
    std::vector<float> samples(SampleRing::kSize);
    samples.resize(ring.CopyLatest(samples.data(), SampleRing::kSize));
    return samples;
}

struct ClassCase {
    const char* what;
    WaveFormat format;
    SampleClass expected;
};

TEST(FormatClass, FollowsTagBitsAndSubformat) {
    // According to these cases, Float needs exactly 32 bits, and Int16 needs exactly 16 bits with
    // the PCM tag or the extensible tag and any subformat. Every other width is Unsupported,
    // including 24-bit and 32-bit PCM.
    const ClassCase cases[] = {
        {"IEEE float 32", Format(kWaveFormatIeeeFloat, 2, 32), SampleClass::Float},
        {"extensible float 32", Format(kWaveFormatExtensible, 2, 32, 3), SampleClass::Float},
        {"PCM 16", Format(kWaveFormatPcm, 2, 16), SampleClass::Int16},
        {"extensible PCM 16", Format(kWaveFormatExtensible, 2, 16, 1), SampleClass::Int16},
        {"extensible, other subformat, 16", Format(kWaveFormatExtensible, 1, 16, 7),
         SampleClass::Int16},
        {"IEEE float 16", Format(kWaveFormatIeeeFloat, 2, 16), SampleClass::Unsupported},
        {"IEEE float 64", Format(kWaveFormatIeeeFloat, 2, 64), SampleClass::Unsupported},
        {"extensible float 64", Format(kWaveFormatExtensible, 2, 64, 3), SampleClass::Unsupported},
        {"PCM 24", Format(kWaveFormatPcm, 2, 24), SampleClass::Unsupported},
        {"PCM 32", Format(kWaveFormatPcm, 2, 32), SampleClass::Unsupported},
        {"extensible PCM 32", Format(kWaveFormatExtensible, 2, 32, 1), SampleClass::Unsupported},
        {"PCM 8", Format(kWaveFormatPcm, 1, 8), SampleClass::Unsupported},
    };
    for (const ClassCase& c : cases) {
        EXPECT_EQ(ClassifyFormat(c.format), c.expected) << c.what;
    }
}

struct LevelCase {
    const char* what;
    WaveFormat format;
    std::vector<float> floats;
    std::vector<std::int16_t> ints;
    float left;
    float right;
};

TEST(PacketLevelsTest, RmsOfFirstTwoChannels) {
    // In the float stereo case, the left samples 0.5 and -0.5 give an RMS of 0.5, and the right
    // samples -0.25 and 0.25 give 0.25. Int16 samples are divided by 32768, so -32768 gives 1.0
    // and 16384 gives 0.5.
    const LevelCase cases[] = {
        {"float stereo", kFloatStereo, {0.5f, -0.25f, -0.5f, 0.25f}, {}, 0.5f, 0.25f},
        {"float mono: both sides are the one channel",
         kFloatMono,
         {0.3f, -0.4f},
         {},
         static_cast<float>(std::sqrt((0.3 * 0.3 + 0.4 * 0.4) / 2)),
         static_cast<float>(std::sqrt((0.3 * 0.3 + 0.4 * 0.4) / 2))},
        {"float, channels past the second ignored",
         Format(kWaveFormatIeeeFloat, 4, 32),
         {0.5f, 0.25f, 1.0f, 1.0f},
         {},
         0.5f,
         0.25f},
        {"extensible float stereo",
         Format(kWaveFormatExtensible, 2, 32, 3),
         {1.0f, 0.0f},
         {},
         1.0f,
         0.0f},
        {"int16 stereo full scale", kInt16Stereo, {}, {-32768, 16384}, 1.0f, 0.5f},
        {"int16 32767", kInt16Stereo, {}, {32767, 32767}, 32767.0f / 32768.0f, 32767.0f / 32768.0f},
        {"int16 mono", kInt16Mono, {}, {16384, -16384}, 0.5f, 0.5f},
    };
    for (const LevelCase& c : cases) {
        const void* data = c.floats.empty() ? static_cast<const void*>(c.ints.data())
                                            : static_cast<const void*>(c.floats.data());
        const std::size_t samples = c.floats.empty() ? c.ints.size() : c.floats.size();
        // Frames are whole samples divided by channels; the four-channel case has 4 samples and
        // therefore 1 frame.
        const auto frames = static_cast<std::uint32_t>(samples / c.format.channels);
        const PacketLevels levels = ComputePacketLevels(data, frames, c.format);
        EXPECT_FALSE(levels.unsupportedFormat) << c.what;
        EXPECT_FLOAT_EQ(levels.left, c.left) << c.what;
        EXPECT_FLOAT_EQ(levels.right, c.right) << c.what;
    }
}

TEST(PacketLevelsTest, EmptyPacketsGiveSilenceWithoutAFormatComplaint) {
    const float data[] = {1.0f, 1.0f};
    // Null data, zero frames and zero channels each give zero levels with no format flag, even
    // with the unsupported 24-bit format. An empty packet is therefore recognised before its
    // format is judged.
    for (const PacketLevels& levels :
         {ComputePacketLevels(nullptr, 1, kFloatStereo), ComputePacketLevels(data, 0, kPcm24Stereo),
          ComputePacketLevels(data, 1, Format(kWaveFormatIeeeFloat, 0, 32))}) {
        EXPECT_EQ(levels.left, 0.0f);
        EXPECT_EQ(levels.right, 0.0f);
        EXPECT_FALSE(levels.unsupportedFormat);
    }
}

TEST(PacketLevelsTest, UnsupportedFormatIsFlaggedWithZeroLevels) {
    const unsigned char data[12] = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};
    // Two frames of 24-bit PCM are flagged as unsupported, and the levels are zero whatever the
    // bytes hold.
    const PacketLevels levels = ComputePacketLevels(data, 2, kPcm24Stereo);
    EXPECT_TRUE(levels.unsupportedFormat);
    EXPECT_EQ(levels.left, 0.0f);
    EXPECT_EQ(levels.right, 0.0f);
}

TEST(DownMix, FloatIsTheMeanOfTheFirstTwoChannels) {
    SampleRing ring;
    // The stereo frames become (0.5 + 0.25) / 2 = 0.375, (-1 + 1) / 2 = 0 and 0.125. The mono
    // samples pass through unchanged. The quad frame becomes (0.5 + 0.5) / 2 = 0.5, and its
    // channels holding 9 are ignored.
    const float stereo[] = {0.5f, 0.25f, -1.0f, 1.0f, 0.125f, 0.125f};
    ring.Append(stereo, 3, kFloatStereo, false);
    const float mono[] = {0.75f, -0.5f};
    ring.Append(mono, 2, kFloatMono, false);
    const float quad[] = {0.5f, 0.5f, 9.0f, 9.0f};
    ring.Append(quad, 1, Format(kWaveFormatIeeeFloat, 4, 32), false);
    EXPECT_EQ(RingContents(ring), (std::vector<float>{0.375f, 0.0f, 0.125f, 0.75f, -0.5f, 0.5f}));
}

TEST(DownMix, Int16PairsAreAddedAsIntegersThenScaled) {
    SampleRing ring;
    // Each pair is summed as integers and divided by 65536. So 32767 + 32767 gives 65534 / 65536 =
    // 0.999969482421875, -65536 gives -1, and 1 + 0 gives 1/65536. A mono sample is divided by
    // 32768, so 16384 gives 0.5.
    const std::int16_t stereo[] = {32767, 32767, -32768, -32768, 1, 0};
    ring.Append(stereo, 3, kInt16Stereo, false);
    const std::int16_t mono[] = {16384};
    ring.Append(mono, 1, kInt16Mono, false);
    EXPECT_EQ(RingContents(ring),
              (std::vector<float>{0.999969482421875f, -1.0f, 0.0000152587890625f, 0.5f}));
}

TEST(DownMix, SilentPacketsAppendZerosWhateverTheFormat) {
    SampleRing ring;
    // The silent flag outweighs both the data and the format: 2 loud frames and 3 frames of null,
    // unsupported data all come out as zeros, 5 in total.
    const float loud[] = {1.0f, 1.0f, 1.0f, 1.0f};
    ring.Append(loud, 2, kFloatStereo, true);
    ring.Append(nullptr, 3, kPcm24Stereo, true);
    EXPECT_EQ(RingContents(ring), std::vector<float>(5, 0.0f));
}

TEST(DownMix, NothingIsAppendedWithoutUsableData) {
    SampleRing ring;
    const unsigned char pcm24[12] = {};
    // Non-silent packets with an unsupported format or null data add nothing. A zero-channel
    // packet adds nothing even when it is marked silent, so the channel count is checked before
    // the silent flag.
    ring.Append(pcm24, 2, kPcm24Stereo, false);
    ring.Append(nullptr, 4, kFloatStereo, false);
    const float data[] = {1.0f};
    ring.Append(data, 1, Format(kWaveFormatIeeeFloat, 0, 32), true);
    EXPECT_EQ(ring.Count(), 0u);
}

// A driver glitch or a broken decoder can hand over NaN or infinities; each such sample counts
// as silence, in the level sum as in the down-mix, and leaves its neighbours' values alone.
TEST(NonFiniteSamples, AreSilenceInLevelsAndInTheDownMix) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> cases[] = {
        {nan, nan, 0.5f, 0.5f},
        {inf, -inf, 0.5f, 0.5f},
        {nan, inf, 0.5f, 0.5f},
    };
    for (const std::vector<float>& stereo : cases) {
        SCOPED_TRACE(testing::Message() << stereo[0] << ", " << stereo[1]);
        // Two stereo frames: each side holds one non-finite sample, counted as 0, and one sample
        // of 0.5.
        const PacketLevels levels = ComputePacketLevels(stereo.data(), 2, kFloatStereo);
        // sqrt((0 + 0.25) / 2) on both sides.
        EXPECT_FLOAT_EQ(levels.left, static_cast<float>(std::sqrt(0.125)));
        EXPECT_FLOAT_EQ(levels.right, static_cast<float>(std::sqrt(0.125)));

        SampleRing ring;
        ring.Append(stereo.data(), 2, kFloatStereo, false);
        // The first frame becomes 0 even for inf and -inf, whose plain sum would be NaN; the
        // second frame is the mean 0.5.
        EXPECT_EQ(RingContents(ring), (std::vector<float>{0.0f, 0.5f}));
    }
    const float allNan[] = {nan, nan, nan, nan};
    // Four mono frames that are all NaN give zero levels on both sides.
    const PacketLevels silent = ComputePacketLevels(allNan, 4, kFloatMono);
    EXPECT_EQ(silent.left, 0.0f);
    EXPECT_EQ(silent.right, 0.0f);
}

}  // namespace
