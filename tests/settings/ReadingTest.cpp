// How single settings values are read from a JSON object: the conversions of each reading
// function, the range checks, and values that do not convert (which keep the field's value).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "settings/JsonFile.h"
#include "settings/JsonRead.h"

namespace {

// The object {"k": <valueText>}.
Json::Value ObjectWithK(const std::string& valueText) {
    // A parse failure is recorded as a test failure, but the object is returned anyway, so the
    // case still runs.
    Json::Value object;
    EXPECT_EQ(ParseJsonText("{\"k\": " + valueText + "}", object), kLoadOk) << valueText;
    return object;
}

// Starting values for the fields. A case that expects one of them means the reader left the field
// alone.
constexpr int kIntBefore = 4242;
constexpr unsigned kUIntBefore = 4242;
constexpr float kFloatBefore = 42.5f;
const char* const kStringBefore = "before";

struct IntCase {
    const char* json;
    int expected;
};

// Integers in int's range are stored, and larger ones keep the field. Doubles are truncated toward
// zero when they fit, so -2.9 gives -2 and -0.5 gives 0. true, false and null give 1, 0 and 0.
// Strings, arrays and objects keep the field.
TEST(ReadJsonIntTest, ConvertsEachJsonType) {
    const IntCase cases[] = {
        {"5", 5},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", kIntBefore},
        {"-2147483649", kIntBefore},
        {"4294967295", kIntBefore},
        {"18446744073709551615", kIntBefore},
        {"-9223372036854775808", kIntBefore},
        {"2.9", 2},
        {"-2.9", -2},
        {"-0.5", 0},
        {"2147483647.0", 2147483647},
        {"1e30", kIntBefore},
        {"-1e30", kIntBefore},
        {"true", 1},
        {"false", 0},
        {"null", 0},
        {"\"12\"", kIntBefore},
        {"\"\"", kIntBefore},
        {"[1]", kIntBefore},
        {"{}", kIntBefore},
    };
    for (const auto& c : cases) {
        int field = kIntBefore;
        ReadJsonInt(ObjectWithK(c.json), "k", field);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

struct UIntCase {
    const char* json;
    unsigned expected;
};

// Unlike the int reader, any negative value keeps the field, including -0.5. The range is checked
// before truncation: 4294967295.5 keeps the field even though truncating it would give 4294967295,
// while 4294967295.0 is stored.
TEST(ReadJsonUIntTest, ConvertsEachJsonType) {
    const UIntCase cases[] = {
        {"0", 0},
        {"8", 8},
        {"4294967295", 4294967295u},
        {"4294967296", kUIntBefore},
        {"18446744073709551615", kUIntBefore},
        {"-1", kUIntBefore},
        {"-0.5", kUIntBefore},
        {"3.7", 3},
        {"4294967295.0", 4294967295u},
        {"4294967295.5", kUIntBefore},
        {"1e300", kUIntBefore},
        {"true", 1},
        {"false", 0},
        {"null", 0},
        {"\"8\"", kUIntBefore},
        {"[]", kUIntBefore},
        {"{\"a\": 1}", kUIntBefore},
    };
    for (const auto& c : cases) {
        unsigned field = kUIntBefore;
        ReadJsonUInt(ObjectWithK(c.json), "k", field);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

struct BoolCase {
    const char* json;
    bool expected;
};

// Every type gives a bool. Numbers are true when non-zero, and strings, arrays and objects are
// true when non-empty, so "false" as text is true. Each case runs over both starting values, which
// shows the old value never survives.
TEST(ReadJsonBoolTest, EveryJsonTypeConverts) {
    const BoolCase cases[] = {
        {"true", true},       {"false", false}, {"0", false},
        {"2", true},          {"-1", true},     {"0.0", false},
        {"0.5", true},

        {"\"\"", false},      {"\"x\"", true},  {"\"false\"", true},
        {"[]", false},        {"[0]", true},    {"{}", false},
        {"{\"a\": 0}", true}, {"null", false},  {"18446744073709551615", true},
    };
    for (const auto& c : cases) {
        for (const bool before : {false, true}) {
            bool field = before;
            ReadJsonBool(ObjectWithK(c.json), "k", field);
            EXPECT_EQ(field, c.expected) << c.json << " over " << before;
        }
    }
}

// NaN and the infinities parse (a hand edit or another tool may leave them), but no field takes
// them: each keeps the value it had.
TEST(ReadJsonTest, NonFiniteNumbersLeaveEveryFieldUnchanged) {
    // Only ObjectWithK needs these to parse. Every reader then leaves its field as it was.
    for (const char* text : {"NaN", "Infinity", "-Infinity"}) {
        const Json::Value object = ObjectWithK(text);
        int i = kIntBefore;
        unsigned u = kUIntBefore;
        float f = kFloatBefore;
        std::string s = kStringBefore;
        ReadJsonInt(object, "k", i);
        ReadJsonUInt(object, "k", u);
        ReadJsonFloat(object, "k", f);
        ReadJsonString(object, "k", s);
        EXPECT_EQ(i, kIntBefore) << text;
        EXPECT_EQ(u, kUIntBefore) << text;
        EXPECT_EQ(f, kFloatBefore) << text;
        EXPECT_EQ(s, kStringBefore) << text;
        // Unlike every other type, non-finite numbers leave a bool as it was, for either starting
        // value.
        for (const bool before : {false, true}) {
            bool b = before;
            ReadJsonBool(object, "k", b);
            EXPECT_EQ(b, before) << text;
        }
    }
}

struct FloatCase {
    const char* json;
    float expected;
};

// The largest float is stored, but anything beyond it, such as 3.5e38, keeps the field.
// 18446744073709551615 is in range and becomes the nearest float.
TEST(ReadJsonFloatTest, NumbersAndBooleansConvertOthersKeep) {
    const FloatCase cases[] = {
        {"1.5", 1.5f},
        {"7", 7.0f},
        {"-3", -3.0f},
        {"0.1", 0.1f},
        {"true", 1.0f},
        {"false", 0.0f},
        {"null", 0.0f},
        {"3.4028234e38", 3.4028234e38f},
        // Beyond the float range: not a value the field can hold.
        {"1e300", kFloatBefore},
        {"-1e300", kFloatBefore},
        {"3.5e38", kFloatBefore},
        {"18446744073709551615", 18446744073709551615.0f},
        {"\"1.5\"", kFloatBefore},
        {"[]", kFloatBefore},
        {"{}", kFloatBefore},
    };
    for (const auto& c : cases) {
        float field = kFloatBefore;
        ReadJsonFloat(ObjectWithK(c.json), "k", field);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

struct StringCase {
    const char* json;
    std::string expected;
};

TEST(ReadJsonStringTest, StringsBooleansAndNullConvertOthersKeep) {
    const StringCase cases[] = {
        {"\"ttyACM0\"", "ttyACM0"},
        {"\"\"", ""},
        {"\"a\\u0000b\"", std::string("a\0b", 3)},
        {"\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\"", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\"\\u00e4\\ud83d\\ude00\"", "\xC3\xA4\xF0\x9F\x98\x80"},
        {"true", "true"},
        {"false", "false"},
        {"null", ""},
        {"5", kStringBefore},
        {"1.5", kStringBefore},
        {"[]", kStringBefore},
        {"{}", kStringBefore},
    };
    for (const auto& c : cases) {
        std::string field = kStringBefore;
        ReadJsonString(ObjectWithK(c.json), "k", field);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

// The writer would swallow the bytes after a malformed sequence; each bad byte becomes
// U+FFFD instead and the good characters around it stay.
TEST(ReadJsonStringTest, MalformedUtf8BytesBecomeReplacementCharacters) {
    // The UTF-8 encoding of U+FFFD.
    const std::string replacement = "\xEF\xBF\xBD";
    // The first literal is split because "\xFFcdef" would otherwise be read as one long hex
    // escape. Each bad byte gets its own replacement: the three-byte surrogate gives three, and
    // the four-byte sequence gives four.
    const StringCase cases[] = {
        {"\"ab\xFF"
         "cdef\"",
         "ab" + replacement + "cdef"},
        {"\"\xFC\xE4\"", replacement + replacement},  // Latin-1 bytes
        {"\"x\x80\"", "x" + replacement},
        {"\"\xC0\xAF\"", replacement + replacement},                    // overlong "/"
        {"\"\xED\xA0\x80\"", replacement + replacement + replacement},  // a surrogate
        {"\"\xF4\x90\x80\x80\"", replacement + replacement + replacement + replacement},
        {"\"\\udc00z\"", replacement + replacement + replacement + "z"},  // lone low surrogate
        {"\"\xE2\x82\"", replacement + replacement},                      // cut short
    };
    for (const auto& c : cases) {
        std::string field = kStringBefore;
        ReadJsonString(ObjectWithK(c.json), "k", field);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

TEST(ReadJsonIntInRangeTest, StoresOnlyInsideTheInclusiveRange) {
    constexpr int kBefore = -33;
    const IntCase cases[] = {
        {"-80", -80},         {"-10", -10},      {"-45", -45},      {"-81", kBefore},
        {"-9", kBefore},      {"-80.9", -80},    {"-9.5", kBefore},  // truncated first: -9
        {"\"-40\"", kBefore}, {"null", kBefore}, {"true", kBefore}, {"-1e12", kBefore},
    };
    for (const auto& c : cases) {
        int field = kBefore;
        ReadJsonIntInRange(ObjectWithK(c.json), "k", field, -80, -10);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

// Same rules over 2 to 255: 254.99 stores 254, while 1, 256, null, true and text keep 20.
TEST(ReadJsonUIntInRangeTest, StoresOnlyInsideTheInclusiveRange) {
    const struct {
        const char* json;
        unsigned expected;
    } cases[] = {
        {"2", 2},        {"255", 255}, {"1", 20},    {"256", 20},     {"-1", 20},
        {"254.99", 254}, {"null", 20}, {"true", 20}, {"\"100\"", 20}, {"4294967296", 20},
    };
    for (const auto& c : cases) {
        unsigned field = 20;
        ReadJsonUIntInRange(ObjectWithK(c.json), "k", field, 2, 255);
        EXPECT_EQ(field, c.expected) << c.json;
    }
}

// Keys match exactly: "K" and "k " are other keys. Arrays, scalars and null have no members, so
// every reader leaves its field alone, and JsonMember gives a null value.
TEST(ReadJsonTest, AbsentKeyOrNonObjectLeavesEveryFieldUnchanged) {
    const char* const containers[] = {
        "{}", "{\"K\": 1, \"k \": 2}", "[1, 2]", "5", "\"k\"", "null", "true"};
    for (const char* text : containers) {
        Json::Value container;
        ASSERT_EQ(ParseJsonText(text, container), kLoadOk) << text;
        int i = kIntBefore;
        unsigned u = kUIntBefore;
        bool b = true;
        float f = kFloatBefore;
        std::string s = kStringBefore;
        ReadJsonInt(container, "k", i);
        ReadJsonUInt(container, "k", u);
        ReadJsonBool(container, "k", b);
        ReadJsonFloat(container, "k", f);
        ReadJsonString(container, "k", s);
        // These pass the same fields as the plain readers above, so a range reader that wrote
        // anything would show up in the checks below.
        ReadJsonIntInRange(container, "k", i, 0, 1);
        ReadJsonUIntInRange(container, "k", u, 0, 1);
        EXPECT_EQ(i, kIntBefore) << text;
        EXPECT_EQ(u, kUIntBefore) << text;
        EXPECT_TRUE(b) << text;
        EXPECT_EQ(f, kFloatBefore) << text;
        EXPECT_EQ(s, kStringBefore) << text;
        EXPECT_TRUE(JsonMember(container, "k").isNull()) << text;
    }
}

}  // namespace
