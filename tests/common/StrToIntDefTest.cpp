/*
 * Checks StrToIntDef, which turns text into an int or yields the given default. Parameterised
 * cases cover decimal text, hexadecimal with a $, x or 0x prefix, and rejected text; -7 is the
 * default throughout, so any failure shows as -7.
 */
#include "common/StrToIntDef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    int expected;  // with the default -7
};

class StrToIntDefCases : public ::testing::TestWithParam<Case> {};

TEST_P(StrToIntDefCases, ConvertsOrYieldsDefault) {
    EXPECT_EQ(StrToIntDef(GetParam().text, -7), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// Values outside the 32-bit range yield the default rather than wrapping; leading spaces, a plus
// sign and leading zeros are accepted. The minimum is written as -2147483647 - 1 because
// 2147483648 alone is no int literal to negate.
INSTANTIATE_TEST_SUITE_P(Decimal, StrToIntDefCases,
                         ::testing::Values(Case{"0", 0}, Case{"1024", 1024}, Case{"  42", 42},
                                           Case{"+5", 5}, Case{"-5", -5},
                                           Case{"2147483647", 2147483647},
                                           Case{"-2147483648", -2147483647 - 1},
                                           Case{"2147483648", -7}, Case{"-2147483649", -7},
                                           Case{"99999999999999999999", -7}, Case{"007", 7}));

// Hex is taken as 32 bits, so $FFFFFFFF is -1, while nine digits are too many and give the
// default; a prefix with no digit after it is refused.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, StrToIntDefCases,
                         ::testing::Values(Case{"$400", 1024}, Case{"x1f", 31}, Case{"X1F", 31},
                                           Case{"0x10", 16}, Case{"0XfF", 255},
                                           Case{"$FFFFFFFF", -1}, Case{"$7FFFFFFF", 2147483647},
                                           Case{"-$10", -16}, Case{"$123456789", -7}, Case{"$", -7},
                                           Case{"0x", -7}, Case{"$G", -7}));

// Leading spaces pass, but a tab, a trailing space, a second sign, a fraction or an exponent makes
// the whole text fail.
INSTANTIATE_TEST_SUITE_P(Rejected, StrToIntDefCases,
                         ::testing::Values(Case{"", -7}, Case{"   ", -7}, Case{"abc", -7},
                                           Case{"12a", -7}, Case{"12 ", -7}, Case{"1.5", -7},
                                           Case{"--1", -7}, Case{"-", -7}, Case{"\t12", -7},
                                           Case{"1e3", -7}));

// The string is four characters long with a NUL in the middle; reading stops at its length, so the
// digit after the NUL counts and the text is no number.
TEST(StrToIntDef, StopsAtTheTextsEndNotAtAnEmbeddedNul) {
    const std::string withNul(
        "12\0"
        "3",
        4);
    EXPECT_EQ(StrToIntDef(withNul, -7), -7);
}

}  // namespace
