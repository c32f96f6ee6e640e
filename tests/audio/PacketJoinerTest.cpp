/*
 * Tests PacketJoiner, which gathers pieces of mono float audio, and holes added as null data with
 * a byte length, into packets handed out by Take. A packet is expected once at least kMinFrames
 * have been gathered, and Full reports when kMaxFrames have been reached. The table-driven test
 * adds each step's pieces and then calls Take once, so it checks both when a packet appears and
 * how many frames it has.
 */
#include "audio/PacketJoiner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Mono float: one frame is one sample.
constexpr std::size_t kFrameBytes = sizeof(float);
// The shortest packet Take hands out and the length at which Full turns true, both in frames.
constexpr std::uint32_t kMinFrames = 240;
constexpr std::uint32_t kMaxFrames = 4800;

// A piece of `frames` frames, or a hole of that length.
struct Piece {
    std::uint32_t frames;
    bool hole = false;
};

struct Step {
    std::vector<Piece> pieces;   // added before the step's Take
    std::uint32_t packetFrames;  // 0: no packet
};

struct JoinCase {
    const char* what;
    std::vector<Step> steps;
};

// In "a short piece waits", 8 frames is below 240, so the first two Takes fail and the third
// receives 8 + 472 = 480. In "a hole counts as frames", a 472-frame hole completes the same 480.
const JoinCase kJoinCases[] = {
    {"whole fragments go on as they come", {{{{480}}, 480}, {{{960}}, 960}}},
    {"a fragment sent in pieces is one packet", {{{{472}, {480}, {8}}, 960}}},
    {"a short piece waits for the next", {{{{8}}, 0}, {{}, 0}, {{{472}}, 480}}},
    {"a piece of the minimum goes on alone", {{{{kMinFrames}}, kMinFrames}}},
    {"a packet is taken once", {{{{480}}, 480}, {{}, 0}}},
    {"a hole counts as frames", {{{{8}}, 0}, {{{472, true}}, 480}}},
    {"nothing added, nothing taken", {{{}, 0}}},
};

TEST(PacketJoinerTest, PiecesBecomePacketsOfAtLeastTheMinimum) {
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(c.what);
        PacketJoiner joiner(kFrameBytes, kMinFrames, kMaxFrames);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            for (const Piece& piece : c.steps[i].pieces) {
                const std::vector<float> samples(piece.frames, 0.5f);
                // A hole passes null data with a real byte length, so the joiner counts its frames
                // without reading anything.
                joiner.Add(piece.hole ? nullptr : samples.data(), piece.frames * kFrameBytes);
            }
            CapturePacket packet;
            const bool taken = joiner.Take(packet);
            EXPECT_EQ(taken ? packet.frames : 0u, c.steps[i].packetFrames) << "step " << i;
        }
    }
}

// The samples come out in the order they went in, holes as silence.
TEST(PacketJoinerTest, APacketHoldsItsPiecesSamplesInOrder) {
    // The pieces add up to 200 + 50 + 100 = 350 frames, above the 240 minimum, so a single Take
    // returns them all. The 50-frame hole comes out as 50 zeros between the two runs of real
    // samples.
    PacketJoiner joiner(kFrameBytes, kMinFrames, kMaxFrames);
    std::vector<float> first(200);
    std::iota(first.begin(), first.end(), 1.0f);
    std::vector<float> second(100);
    std::iota(second.begin(), second.end(), 1000.0f);
    joiner.Add(first.data(), first.size() * kFrameBytes);
    joiner.Add(nullptr, 50 * kFrameBytes);
    joiner.Add(second.data(), second.size() * kFrameBytes);

    CapturePacket packet;
    ASSERT_TRUE(joiner.Take(packet));
    ASSERT_EQ(packet.frames, 350u);
    // A packet is silent only when it holds no real samples, as the next test shows.
    EXPECT_FALSE(packet.silent);
    const auto* samples = static_cast<const float*>(packet.data);
    std::vector<float> expected = first;
    expected.insert(expected.end(), 50, 0.0f);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(std::vector<float>(samples, samples + packet.frames), expected);
}

// A packet made only of holes carries no data pointer, only its frame count and the silent flag.
TEST(PacketJoinerTest, OnlyHolesMakeASilentPacketWithoutData) {
    PacketJoiner joiner(kFrameBytes, kMinFrames, kMaxFrames);
    joiner.Add(nullptr, 480 * kFrameBytes);
    CapturePacket packet;
    ASSERT_TRUE(joiner.Take(packet));
    EXPECT_EQ(packet.frames, 480u);
    EXPECT_TRUE(packet.silent);
    EXPECT_EQ(packet.data, nullptr);
}

// A backlog is cut into packets of about the maximum, so the caller stops adding at Full.
TEST(PacketJoinerTest, IsFullAtTheMaximum) {
    // Four 960-frame pieces make 3840 frames, below 4800. The fifth makes exactly 4800, and Full
    // turns true. Take then returns all 4800, so nothing is left over, and one more 960-frame
    // piece does not make the joiner full again.
    PacketJoiner joiner(kFrameBytes, kMinFrames, kMaxFrames);
    const std::vector<float> piece(960);
    for (int i = 0; i < 4; ++i) joiner.Add(piece.data(), piece.size() * kFrameBytes);
    EXPECT_FALSE(joiner.Full());
    joiner.Add(piece.data(), piece.size() * kFrameBytes);
    EXPECT_TRUE(joiner.Full());
    CapturePacket packet;
    ASSERT_TRUE(joiner.Take(packet));
    EXPECT_EQ(packet.frames, kMaxFrames);
    // The rest of the backlog goes into the next packet.
    EXPECT_FALSE(joiner.Full());
    joiner.Add(piece.data(), piece.size() * kFrameBytes);
    EXPECT_FALSE(joiner.Full());
}

}  // namespace
