/*
 * Checks the manual-colours helpers: ParseChannelText turning typed text into a channel value, the
 * column helpers mapping table columns onto the red, green and blue of a Ws2812Color, and
 * ResizeColorList fitting the colour list to a new LED count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "modes/ManualColors.h"

namespace {

struct ParseCase {
    std::string text;
    // Empty when the text must be rejected.
    std::optional<int> value;
};

// Names the case in test output.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseChannelTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseChannelTextTest, AcceptsOnlyWholeNumbersFromZeroTo255) {
    const auto parsed = ParseChannelText(GetParam().text);
    ASSERT_EQ(GetParam().value.has_value(), parsed.has_value()) << '"' << GetParam().text << '"';
    if (parsed) {
        EXPECT_EQ(*GetParam().value, *parsed);
    }
}

// The cases accept leading spaces, a plus sign and hex written with $, 0x or x. They reject
// trailing spaces, a minus sign, empty text, values above 255 and long inputs such as $FFFFFFFF or
// 99999999999.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseChannelTextTest,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"255", 255}, ParseCase{"  255", 255},
                      ParseCase{"$ff", 255}, ParseCase{"0xFF", 255}, ParseCase{"x0ff", 255},
                      ParseCase{"0x10", 16}, ParseCase{"+7", 7}, ParseCase{"300", std::nullopt},
                      ParseCase{"256", std::nullopt}, ParseCase{"-1", std::nullopt},
                      ParseCase{"abc", std::nullopt}, ParseCase{"12 ", std::nullopt},
                      ParseCase{"$FFFFFFFF", std::nullopt}, ParseCase{"", std::nullopt},
                      ParseCase{"99999999999", std::nullopt}));

TEST(ChannelColumnsTest, EachChannelColumnEditsItsOwnChannel) {
    struct Case {
        int column;
        Ws2812Color after;
    };
    const Case cases[] = {
        {kColumnRed, {9, 2, 3}}, {kColumnGreen, {1, 9, 3}}, {kColumnBlue, {1, 2, 9}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(IsChannelColumn(c.column));
        Ws2812Color colour{1, 2, 3};
        // Writing 9 into one column changes only that channel of {1, 2, 3}, and ChannelValue reads
        // the 9 back.
        SetChannelValue(colour, c.column, 9);
        EXPECT_EQ(c.after, colour) << "column " << c.column;
        EXPECT_EQ(9, ChannelValue(colour, c.column));
    }
    EXPECT_FALSE(IsChannelColumn(kColumnLedId));
    EXPECT_FALSE(IsChannelColumn(kColumnSample));
}

TEST(ResizeColorListTest, KeepsTheFirstColoursAndPadsWithBlack) {
    const Ws2812Color red{255, 0, 0};
    Ws2812Frame colours(8, red);

    ResizeColorList(colours, 10);
    ASSERT_EQ(10u, colours.size());
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(red, colours[i]);
    EXPECT_EQ(Ws2812Color{}, colours[8]);
    EXPECT_EQ(Ws2812Color{}, colours[9]);

    // Shrinking keeps the first five colours and discards the rest.
    ResizeColorList(colours, 5);
    EXPECT_EQ(Ws2812Frame(5, red), colours);

    // Colours dropped at the end do not come back when the strip grows again.
    ResizeColorList(colours, 7);
    EXPECT_EQ(Ws2812Color{}, colours[5]);
    EXPECT_EQ(Ws2812Color{}, colours[6]);

    ResizeColorList(colours, 0);
    EXPECT_TRUE(colours.empty());
}

}  // namespace
