/*
 * Checks the WS2812 encoding against fixed expectations and against the test decoder: the
 * eight-entry bit table by its arithmetic rule and by the line levels each entry makes, known
 * colours both ways, bytes the decoder must refuse, and every value of every channel sent through
 * encode and then decode.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ledout/Ws2812.h"
#include "support/Ws2812LineDecoder.h"

namespace {

using Bytes = std::array<std::uint8_t, kWs2812BytesPerLed>;

// Fills a fresh zeroed array through Ws2812EncodeLed, so the result can be compared as a whole
// with EXPECT_EQ.
Bytes Encode(Ws2812Color colour) {
    Bytes out{};
    Ws2812EncodeLed(colour.r, colour.g, colour.b, out.data());
    return out;
}

std::vector<std::uint8_t> AsVector(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(Ws2812BitTable, EveryEntryFollowsTheRule) {
    for (unsigned index = 0; index < 8; ++index) {
        const bool x2 = (index & 4) != 0;
        const bool x1 = (index & 2) != 0;
        const bool x0 = (index & 1) != 0;
        // Each clear index bit adds its own term; for index 5 (x2 and x0 set, x1 clear) only the 8
        // is added, giving 0x80 + 0x12 + 8 = 0x9A.
        const unsigned expected = 0x80 + 0x12 + (x2 ? 0 : 1) + (x1 ? 0 : 8) + (x0 ? 0 : 0x40);
        EXPECT_EQ(ws2812BitTable[index], expected) << "index " << index;
    }
}

TEST(Ws2812BitTable, EachEntryIsThreeWs2812BitsOnTheInvertedLine) {
    for (unsigned index = 0; index < 8; ++index) {
        const std::vector<bool> levels = Ws2812LineLevels({ws2812BitTable[index]});
        // Three line levels per index bit, most significant bit first: high, the bit itself, then
        // low.
        const std::vector<bool> expected = {true, (index & 4) != 0, false,
                                            true, (index & 2) != 0, false,
                                            true, (index & 1) != 0, false};
        EXPECT_EQ(levels, expected) << "index " << index;
    }
}

struct EncodingExample {
    const char* name;
    Ws2812Color colour;
    Bytes bytes;
};

// Shared by the encoder and the decoder tests, so both directions are held to the same bytes.
const EncodingExample kEncodingExamples[] = {
    {"black", {0, 0, 0}, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}},
    {"white", {255, 255, 255}, {0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92}},
    {"red", {255, 0, 0}, {0xDB, 0xDB, 0x9B, 0x92, 0x92, 0xDA, 0xDB, 0xDB}},
    {"green", {0, 255, 0}, {0x92, 0x92, 0xD2, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}},
    {"blue", {0, 0, 255}, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0x93, 0x92, 0x92}},
    {"r1 g2 b3", {1, 2, 3}, {0xDB, 0xDB, 0xDA, 0xDB, 0xDB, 0xDA, 0xDB, 0x93}},
};

TEST(Ws2812EncodeLed, KnownColoursGiveKnownBytes) {
    for (const EncodingExample& example : kEncodingExamples) {
        EXPECT_EQ(Encode(example.colour), example.bytes) << example.name;
    }
}

TEST(Ws2812LineDecoder, KnownBytesDecodeToKnownColours) {
    for (const EncodingExample& example : kEncodingExamples) {
        const Ws2812DecodeResult decoded = DecodeWs2812Line(AsVector(example.bytes));
        EXPECT_EQ(decoded.error, "") << example.name;
        EXPECT_EQ(decoded.leds, std::vector<Ws2812Color>{example.colour}) << example.name;
    }
}

TEST(Ws2812LineDecoder, RejectsBytesThatAreNotWs2812Bits) {
    // 0x00 holds the line high through the whole byte; 0xFF holds it low after the start bit.
    for (std::uint8_t bad : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0xDF}}) {
        // A valid black LED with only byte 5 replaced, so any error can come only from the bad
        // byte.
        std::vector<std::uint8_t> bytes(8, 0xDB);
        bytes[5] = bad;
        EXPECT_NE(DecodeWs2812Line(bytes).error, "") << "byte " << int{bad};
    }
    // Seven bytes is one short of a whole LED.
    EXPECT_NE(DecodeWs2812Line(std::vector<std::uint8_t>(7, 0xDB)).error, "") << "7 bytes";
}

// Every value of every channel, with the other two channels set apart, arrives on the strip
// as sent: catches swapped channels, wrong bit order and wrong table entries alike.
TEST(Ws2812EncodeLed, EveryChannelValueReachesTheStripUnchanged) {
    for (unsigned value = 0; value < 256; ++value) {
        const auto v = static_cast<std::uint8_t>(value);
        // XOR with a non-zero constant keeps the second channel different from v for every value,
        // and the third channel stays at 0x3C; the three colours rotate v through every channel
        // position.
        const auto other = static_cast<std::uint8_t>(value ^ 0xA5);
        for (const Ws2812Color colour : {Ws2812Color{v, other, 0x3C}, Ws2812Color{0x3C, v, other},
                                         Ws2812Color{other, 0x3C, v}}) {
            const Ws2812DecodeResult decoded = DecodeWs2812Line(AsVector(Encode(colour)));
            // ASSERT stops at the first mismatch instead of reporting up to 768 failures.
            ASSERT_EQ(decoded.error, "") << "value " << value;
            ASSERT_EQ(decoded.leds, std::vector<Ws2812Color>{colour}) << "value " << value;
        }
    }
}

}  // namespace
