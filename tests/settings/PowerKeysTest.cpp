// The power budget keys of the "ws2812" group: values of the wrong type, and when they are
// written, so that a file of a user who never set a budget stays as it was.

#include <gtest/gtest.h>

#include <string>

#include "SettingsTestSupport.h"
#include "settings/Settings.h"

namespace {

struct PowerKeys {
    bool enabled;
    unsigned supply;
    unsigned perChannel;
    unsigned idle;
};

PowerKeys Read(const std::string& ws2812Members) {
    const Settings s = SettingsFromText(R"({"ws2812": {)" + ws2812Members + "}}");
    return {s.ws2812.powerLimitEnabled, s.ws2812.supplyMilliamps, s.ws2812.milliampsPerChannel,
            s.ws2812.idleMilliampsPerLed};
}

std::string AllFour(const std::string& value) {
    return R"("powerLimitEnabled": )" + value + R"(, "supplyMilliamps": )" + value +
           R"(, "milliampsPerChannel": )" + value + R"(, "idleMilliampsPerLed": )" + value;
}

TEST(PowerKeysReadTest, ValuesOfEveryTypeAreConvertedOrIgnoredLikeTheOtherKeys) {
    struct Case {
        const char* value;
        PowerKeys expected;
    };
    const Case cases[] = {
        // Numbers that fit all ranges but the flag's, which reads any non-zero as true.
        {"5", {true, 2000, 5, 5}},
        {"7.9", {true, 2000, 7, 7}},  // truncated toward zero
        {"150.5", {true, 150, 20, 1}},
        // null is 0: below the supply's and the channel's ranges, a valid idle current.
        {"null", {false, 2000, 20, 0}},
        {"true", {true, 2000, 1, 1}},
        {"false", {false, 2000, 20, 0}},
        // Texts, arrays and objects are no numbers; the flag takes their emptiness.
        {"\"4000\"", {true, 2000, 20, 1}},
        {"\"\"", {false, 2000, 20, 1}},
        {"[4000]", {true, 2000, 20, 1}},
        {"[]", {false, 2000, 20, 1}},
        {"{\"mA\": 4000}", {true, 2000, 20, 1}},
        {"-1", {true, 2000, 20, 1}},
        {"1e300", {true, 2000, 20, 1}},
        {"4294967296", {true, 2000, 20, 1}},
    };
    for (const Case& c : cases) {
        const PowerKeys keys = Read(AllFour(c.value));
        EXPECT_EQ(keys.enabled, c.expected.enabled) << c.value;
        EXPECT_EQ(keys.supply, c.expected.supply) << c.value;
        EXPECT_EQ(keys.perChannel, c.expected.perChannel) << c.value;
        EXPECT_EQ(keys.idle, c.expected.idle) << c.value;
    }
}

TEST(PowerKeysReadTest, EachKeyIsReadOnItsOwnAndTheRestOfTheGroupStillIs) {
    const Settings s = SettingsFromText(
        R"({"ws2812": {"ledCount": 300, "supplyMilliamps": "lots", "powerLimitEnabled": true,
                       "milliampsPerChannel": 12, "idleMilliampsPerLed": 99,
                       "turnOffOnClose": false}})");
    EXPECT_EQ(s.ws2812.ledCount, 300u);
    EXPECT_TRUE(s.ws2812.powerLimitEnabled);
    EXPECT_EQ(s.ws2812.supplyMilliamps, 2000u);
    EXPECT_EQ(s.ws2812.milliampsPerChannel, 12u);
    EXPECT_EQ(s.ws2812.idleMilliampsPerLed, 1u);
    EXPECT_FALSE(s.ws2812.turnOffOnClose);
}

TEST(PowerKeysWriteTest, FileWithoutABudgetIsWrittenBackWithoutThePowerKeys) {
    const std::string stored =
        DocumentText(SettingsFromText(R"({"ws2812": {"ledCount": 4, "turnOffOnClose": false}})"));
    for (const char* key :
         {"powerLimitEnabled", "supplyMilliamps", "milliampsPerChannel", "idleMilliampsPerLed"}) {
        EXPECT_EQ(stored.find(key), std::string::npos) << key;
    }
    // Keys at their defaults, written by hand, are dropped the same way.
    EXPECT_EQ(DocumentText(SettingsFromText(R"({"ws2812": {"ledCount": 4, "turnOffOnClose": false,
        "powerLimitEnabled": false, "supplyMilliamps": 2000, "milliampsPerChannel": 20,
        "idleMilliampsPerLed": 1}})")),
              stored);
}

TEST(PowerKeysWriteTest, AnyPowerKeyAwayFromItsDefaultWritesAllFour) {
    const char* const changes[] = {
        R"("powerLimitEnabled": true)",
        R"("supplyMilliamps": 4000)",
        R"("milliampsPerChannel": 12)",
        R"("idleMilliampsPerLed": 0)",
    };
    for (const char* change : changes) {
        const Settings s = SettingsFromText(std::string(R"({"ws2812": {)") + change + "}}");
        Json::Value root;
        s.ToJson(root);
        const Json::Value& group = root["ws2812"];
        EXPECT_EQ(group["powerLimitEnabled"].type(), Json::booleanValue) << change;
        EXPECT_TRUE(group["supplyMilliamps"].isUInt()) << change;
        EXPECT_TRUE(group["milliampsPerChannel"].isUInt()) << change;
        EXPECT_TRUE(group["idleMilliampsPerLed"].isUInt()) << change;
        ExpectSameSettings(SettingsFromText(DocumentText(s)), s);
    }
}

}  // namespace
