// The table of settings against the reader: each ranged key at and beyond its bounds, keys
// without a range over their type's whole span, and the table's own consistency.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>

#include "SettingsTestSupport.h"
#include "settings/SettingsTable.h"

namespace {

// The document that holds `valueText` at the key's path.
std::string DocumentWith(std::string_view key, const std::string& valueText) {
    std::string text = valueText;
    for (std::size_t end = key.size(); end != std::string_view::npos;) {
        const std::size_t dot = key.rfind('.', end - 1);
        const std::size_t begin = dot == std::string_view::npos ? 0 : dot + 1;
        text = "{\"" + std::string(key.substr(begin, end - begin)) + "\": " + text + "}";
        end = dot;
    }
    return text;
}

std::string NumberText(double number, bool whole) {
    if (whole) return std::to_string(static_cast<long long>(number));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// The numeric field of a setting as a double; nothing for the other kinds.
std::optional<double> NumberIn(const SettingSpec& setting, Settings& settings) {
    return std::visit(
        [&settings](auto access) -> std::optional<double> {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FieldOf<int>> ||
                          std::is_same_v<Access, FieldOf<unsigned>> ||
                          std::is_same_v<Access, FieldOf<float>>) {
                return static_cast<double>(access(settings));
            } else {
                return std::nullopt;
            }
        },
        setting.field);
}

bool IsWhole(const SettingSpec& setting) {
    return !std::holds_alternative<FieldOf<float>>(setting.field);
}

// The upper bound of a range, with the window sizes bounded by a full HD screen.
double MaximumOnFullHd(const SettingSpec& setting) {
    switch (setting.screenBound.axis) {
        case ScreenBound::kWidth:
            return kFullHdScreen.width + setting.screenBound.margin;
        case ScreenBound::kHeight:
            return kFullHdScreen.height + setting.screenBound.margin;
        case ScreenBound::kNone:
        default:
            return setting.range->maximum;
    }
}

double ReadBack(const SettingSpec& setting, double number) {
    const std::string text = DocumentWith(setting.key, NumberText(number, IsWhole(setting)));
    Settings settings = SettingsFromText(text, kFullHdScreen);
    return *NumberIn(setting, settings);
}

// The frequencies are also kept in order (SettingsFrequencyTest): a value that is not in order
// with the other frequency's default gives both their defaults.
double InOrderWithTheOtherFrequency(const SettingSpec& setting, double value, double byDefault) {
    const SpectrumAnalyzerConf defaults;
    if (setting.key == "spectrumAnalyzer.minFreqHz" && value >= defaults.maxFreqHz)
        return byDefault;
    if (setting.key == "spectrumAnalyzer.maxFreqHz" && value <= defaults.minFreqHz)
        return byDefault;
    return value;
}

TEST(SettingsTableTest, RangedKeysTakeTheirBoundsAndTreatValuesBeyondThemAsTheTableSays) {
    int ranged = 0;
    for (const SettingSpec& setting : kSettingsTable) {
        if (!setting.range) continue;
        ++ranged;
        Settings defaults;
        const double byDefault = *NumberIn(setting, defaults);
        const double minimum = setting.range->minimum;
        const double maximum = MaximumOnFullHd(setting);
        const bool clamped = setting.outOfRange == OutOfRange::kClamped;
        const auto asField = [&](double number) {
            return InOrderWithTheOtherFrequency(
                setting,
                IsWhole(setting) ? number : static_cast<double>(static_cast<float>(number)),
                byDefault);
        };
        EXPECT_EQ(ReadBack(setting, minimum), asField(minimum)) << setting.key;
        EXPECT_EQ(ReadBack(setting, maximum), asField(maximum)) << setting.key;
        EXPECT_EQ(ReadBack(setting, minimum - 1), clamped ? asField(minimum) : byDefault)
            << setting.key;
        EXPECT_EQ(ReadBack(setting, maximum + 1), clamped ? asField(maximum) : byDefault)
            << setting.key;
    }
    EXPECT_GT(ranged, 0);
}

TEST(SettingsTableTest, KeysWithoutARangeTakeTheirTypesWholeSpan) {
    for (const SettingSpec& setting : kSettingsTable) {
        if (setting.range) continue;
        if (std::holds_alternative<FieldOf<int>>(setting.field)) {
            for (const double number : {double{std::numeric_limits<int>::min()},
                                        double{std::numeric_limits<int>::max()}}) {
                EXPECT_EQ(ReadBack(setting, number), number) << setting.key;
            }
        } else if (std::holds_alternative<FieldOf<unsigned>>(setting.field)) {
            for (const double number : {0.0, double{std::numeric_limits<unsigned>::max()}}) {
                EXPECT_EQ(ReadBack(setting, number), number) << setting.key;
            }
        }
    }
}

// A default outside its own range would be replaced at the first read of a file holding it.
TEST(SettingsTableTest, EveryDefaultLiesInItsRange) {
    for (const SettingSpec& setting : kSettingsTable) {
        if (!setting.range) continue;
        Settings defaults;
        const double byDefault = *NumberIn(setting, defaults);
        EXPECT_GE(byDefault, setting.range->minimum) << setting.key;
        EXPECT_LE(byDefault, setting.range->maximum) << setting.key;
    }
}

// The paths of the values in `object`: "ws2812.ledCount", "logging.consoleFont.size".
void CollectPaths(const Json::Value& object, const std::string& prefix,
                  std::set<std::string>& paths) {
    for (const std::string& name : object.getMemberNames()) {
        const std::string path = prefix + name;
        if (object[name].isObject()) {
            CollectPaths(object[name], path + ".", paths);
        } else {
            paths.insert(path);
        }
    }
}

TEST(SettingsTableTest, TheWholeDocumentHoldsEachKeyOfTheTableOnce) {
    std::set<std::string> keys;
    for (const SettingSpec& setting : kSettingsTable) {
        EXPECT_TRUE(keys.insert(std::string(setting.key)).second) << setting.key << " twice";
    }
    // Every setting away from its default, so that every key is written.
    Settings changed = CustomSettings();
    changed.ws2812.latchGapUs = 120;
    Json::Value root;
    changed.ToJson(root);
    std::set<std::string> written;
    CollectPaths(root, "", written);
    EXPECT_EQ(written, keys);
}

}  // namespace
