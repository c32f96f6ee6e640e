/*
 * Checks SampleRing with ramps whose values equal their positions in the stream, so any copied
 * window is checked by its first value alone. AppendRamp feeds mono float packets. CopyLatest must
 * return the newest samples oldest first, at most SampleRing::kSize of them, which the cases take
 * as 4096. Serial counts the samples appended, and Append returns the packet's summed squared mono
 * samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/SampleRing.h"
#include "audio/WaveFormat.h"

namespace {

// With a single 32-bit float channel, each ramp value reaches the ring as is, which the exact
// comparisons in ExpectRamp rely on.
WaveFormat MonoFloat() {
    WaveFormat format;
    format.formatTag = kWaveFormatIeeeFloat;
    format.channels = 1;
    format.sampleRate = 48000;
    format.bitsPerSample = 32;
    return format;
}

// Appends the values first, first + 1, ... in packets of `packet` samples.
void AppendRamp(SampleRing& ring, std::uint32_t first, std::uint32_t count, std::uint32_t packet) {
    std::vector<float> values;
    for (std::uint32_t i = 0; i < count; ++i) values.push_back(static_cast<float>(first + i));
    for (std::uint32_t done = 0; done < count; done += packet) {
        // The last packet takes the remainder: 1000 samples in packets of 480 go in as 480, 480
        // and 40.
        const std::uint32_t n = std::min(packet, count - done);
        ring.Append(values.data() + done, n, MonoFloat(), false);
    }
}

void ExpectRamp(const std::vector<float>& samples, std::uint32_t first) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // ASSERT_EQ leaves this helper at the first wrong sample and names its index, instead of
        // failing once per sample.
        ASSERT_EQ(samples[i], static_cast<float>(first + i)) << "at " << i;
    }
}

struct CopyCase {
    std::uint32_t appended;
    std::uint32_t requested;
    std::uint32_t expectedCount;
};

TEST(SampleRingTest, CopiesTheNewestSamplesOldestFirst) {
    // The cases cover an empty ring, zero requests, requests below and above what is held, and
    // rings overfilled by one sample or many times, where only the newest 4096 remain.
    const CopyCase cases[] = {
        {0, 16, 0},         {100, 4096, 100}, {100, 10, 10},       {100, 0, 0},  {4096, 4096, 4096},
        {5000, 5000, 4096}, {5000, 10, 10},   {12345, 4096, 4096}, {4097, 1, 1}, {9000, 4095, 4095},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.appended << " appended, " << c.requested << " requested");
        SampleRing ring;
        AppendRamp(ring, 0, c.appended, 480);
        EXPECT_EQ(ring.Count(), std::min<std::uint32_t>(c.appended, SampleRing::kSize));
        EXPECT_EQ(ring.Serial(), c.appended);
        // One extra slot set to -1 catches a write past the returned count. With 0 requested, that
        // single slot must stay -1.
        std::vector<float> samples(c.requested + 1, -1.0f);
        const std::uint32_t count = ring.CopyLatest(samples.data(), c.requested);
        ASSERT_EQ(count, c.expectedCount);
        // Nothing past the count is written.
        EXPECT_EQ(samples[count], -1.0f);
        samples.resize(count);
        // The copy ends at the newest sample, so it starts at appended minus count: 9000 appended
        // with 4095 requested must begin at 4905.
        ExpectRamp(samples, c.appended - count);
    }
}

TEST(SampleRingTest, WrapsAroundInsideOnePacket) {
    SampleRing ring;
    AppendRamp(ring, 0, 4000, 4000);
    AppendRamp(ring, 4000, 200, 200);  // crosses the end of the storage
    std::vector<float> samples(SampleRing::kSize);
    ASSERT_EQ(ring.CopyLatest(samples.data(), SampleRing::kSize), SampleRing::kSize);
    // 4200 appended leaves the values 104 to 4199, some stored before the wrap and some after it.
    ExpectRamp(samples, 4200 - SampleRing::kSize);
}

TEST(SampleRingTest, ResetEmptiesTheWindow) {
    SampleRing ring;
    AppendRamp(ring, 0, 5000, 512);
    ring.Reset();
    EXPECT_EQ(ring.Count(), 0u);
    EXPECT_EQ(ring.Serial(), 0u);
    // After Reset, none of the earlier 5000 values may show up ahead of 7, 8 and 9.
    AppendRamp(ring, 7, 3, 3);
    EXPECT_EQ(ring.Serial(), 3u);
    std::vector<float> samples(10);
    samples.resize(ring.CopyLatest(samples.data(), 10));
    EXPECT_EQ(samples, (std::vector<float>{7.0f, 8.0f, 9.0f}));
}

// The serial moves with every sample that goes in, silent ones too, and stays put for a
// packet that appends nothing.
TEST(SampleRingTest, SerialCountsTheSamplesAppended) {
    SampleRing ring;
    AppendRamp(ring, 0, 10, 10);
    // With the last argument true, the packet counts as silent and no data pointer is given, yet
    // the serial still moves by its 5 samples.
    ring.Append(nullptr, 5, MonoFloat(), true);
    EXPECT_EQ(ring.Serial(), 15u);
    // A null packet that is not marked silent, and a 24-bit packet, both append nothing, so the
    // serial stays at 15.
    ring.Append(nullptr, 5, MonoFloat(), false);
    WaveFormat unsupported = MonoFloat();
    unsupported.bitsPerSample = 24;
    const std::vector<float> data(5, 0.5f);
    ring.Append(data.data(), 5, unsupported, false);
    EXPECT_EQ(ring.Serial(), 15u);
    AppendRamp(ring, 0, 3 * SampleRing::kSize, 480);
    // The serial keeps counting past the window size: 15 + 3 × 4096 = 12303.
    EXPECT_EQ(ring.Serial(), 15u + 3 * SampleRing::kSize);
}

// What a packet appends comes back as its loudness: the sum of the squared mono samples.
TEST(SampleRingTest, AppendReturnsTheSquaresOfTheMonoSamples) {
    WaveFormat stereoFloat = MonoFloat();
    stereoFloat.channels = 2;
    WaveFormat stereoInt16 = stereoFloat;
    stereoInt16.formatTag = kWaveFormatPcm;
    stereoInt16.bitsPerSample = 16;
    WaveFormat unsupported = MonoFloat();
    unsupported.bitsPerSample = 24;
    const std::vector<float> floats{0.5f, 0.3f, -1.0f, 1.0f, NAN, 0.6f};
    const std::vector<std::int16_t> shorts{16384, 16384, -16384, 0};

    SampleRing ring;
    // (0.5 + 0.3) / 2, (-1 + 1) / 2, (0 + 0.6) / 2: a sample that is not a number counts as 0.
    EXPECT_NEAR(0.4 * 0.4 + 0.3 * 0.3, ring.Append(floats.data(), 3, stereoFloat, false), 1e-6);
    // 16384 is half of 32768, so the int16 frames average to (0.5 + 0.5) / 2 = 0.5 and (-0.5 + 0)
    // / 2 = -0.25.
    EXPECT_NEAR(0.5 * 0.5 + 0.25 * 0.25, ring.Append(shorts.data(), 2, stereoInt16, false), 1e-6);
    // A silent packet and an unsupported format each add no loudness.
    EXPECT_EQ(0.0, ring.Append(floats.data(), 3, stereoFloat, true));
    EXPECT_EQ(0.0, ring.Append(floats.data(), 3, unsupported, false));
}

}  // namespace
