/*
 * Reads and writes Settings by walking kSettingsTable, whose rows each give a dotted group path, a
 * key and a variant accessor to one field. FromJson runs ReadSetting for every row, which finds
 * the group object, dispatches on the accessor's type and applies the row's range and out-of-range
 * rule. It then applies the rules that join keys. ToJson writes each row that Written selects into
 * its group, creating groups as needed. Read and Write wrap these around LoadJsonFileOrBackup and
 * SaveFileSafely, and a static_assert checks at compile time that every row uses a combination the
 * reader handles.
 */
#include "settings/Settings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "settings/JsonFile.h"
#include "settings/JsonRead.h"
#include "settings/SettingsTable.h"
#include "settings/Utf8.h"

namespace {

// Calls `step` with each name of a dotted path in turn.
template <typename Step>
void ForEachName(std::string_view path, Step step) {
    // The test is <= so that a path ending in a dot still gives a last, empty name.
    // "logging.consoleFont" gives "logging" then "consoleFont", and "" gives one empty name.
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find('.', begin), path.size());
        step(path.substr(begin, end - begin));
        begin = end + 1;
    }
}

// The object at `path` ("logging.consoleFont") inside `root`; JSON null when any step on the way
// is missing or no object.
const Json::Value& GroupAt(const Json::Value& root, std::string_view path) {
    const Json::Value* group = &root;
    // JsonMember yields null for a missing member or a non-object, so once a step fails every
    // later step stays on null.
    ForEachName(path, [&group](std::string_view name) { group = &JsonMember(*group, name); });
    return *group;
}

// The object at `path`, made where it is missing.
Json::Value& GroupAt(Json::Value& root, std::string_view path) {
    Json::Value* group = &root;
    // operator[] turns a null value into an object and adds the missing member, so each step makes
    // whatever is missing.
    ForEachName(path, [&group](std::string_view name) { group = &(*group)[std::string(name)]; });
    return *group;
}

// Reading through an accessor does not change the settings; the accessors take them mutable so
// that one table serves reading the file and writing it.
template <typename Access>
decltype(auto) FieldIn(const Settings& settings, Access access) {
    return std::as_const(access(const_cast<Settings&>(settings)));
}

// The reader knows these ways of treating a value out of range: clamping for numbers with a
// fraction, the default for unsigned whole numbers, and ignoring it for whole numbers.
consteval bool ReaderKnowsEveryRow() {
    // Checked at compile time. A range is allowed only on float, int or unsigned rows. A float
    // with a range is always clamped, and clamping is used only on such rows. kDefault is used
    // only on unsigned rows, and a screen bound only on whole numbers.
    for (const SettingSpec& setting : kSettingsTable) {
        const bool fraction = std::holds_alternative<FieldOf<float>>(setting.field);
        const bool whole = std::holds_alternative<FieldOf<int>>(setting.field) ||
                           std::holds_alternative<FieldOf<unsigned>>(setting.field);
        if (setting.range && !fraction && !whole) return false;
        if (fraction && setting.range && setting.outOfRange != OutOfRange::kClamped) return false;
        if (setting.outOfRange == OutOfRange::kClamped && !(fraction && setting.range))
            return false;
        if (setting.outOfRange == OutOfRange::kDefault &&
            !std::holds_alternative<FieldOf<unsigned>>(setting.field)) {
            return false;
        }
        if (setting.screenBound.axis != ScreenBound::kNone && !whole) return false;
    }
    return true;
}
static_assert(ReaderKnowsEveryRow(), "a row of the settings table the reader cannot follow");

const Settings& Defaults() {
    // Built once on first use as a default-constructed Settings; AtDefault and ReadWhole compare
    // against it.
    static const Settings defaults;
    return defaults;
}

// The bounds a whole number of type T must lie in.
template <typename T>
std::pair<T, T> WholeBounds(const SettingSpec& setting, const std::optional<ScreenSize>& screen) {
    T minimum = std::numeric_limits<T>::min();
    T maximum = std::numeric_limits<T>::max();
    if (setting.range) {
        minimum = static_cast<T>(setting.range->minimum);
        maximum = static_cast<T>(setting.range->maximum);
    }
    // A screen bound replaces the maximum, even one from the table's range; for example, a width
    // of 1920 with a margin of 100 gives 2020. Without a screen, the table range or the type's
    // limits stand.
    if (screen && setting.screenBound.axis != ScreenBound::kNone) {
        const int side =
            setting.screenBound.axis == ScreenBound::kWidth ? screen->width : screen->height;
        maximum = static_cast<T>(side + setting.screenBound.margin);
    }
    return {minimum, maximum};
}

void ReadWhole(const Json::Value& group, const SettingSpec& setting, int& field,
               const std::optional<ScreenSize>& screen) {
    const auto [minimum, maximum] = WholeBounds<int>(setting, screen);
    ReadJsonIntInRange(group, setting.Name(), field, minimum, maximum);
}

void ReadWhole(const Json::Value& group, const SettingSpec& setting, unsigned& field,
               const std::optional<ScreenSize>& screen) {
    const auto [minimum, maximum] = WholeBounds<unsigned>(setting, screen);
    if (setting.outOfRange != OutOfRange::kDefault) {
        ReadJsonUIntInRange(group, setting.Name(), field, minimum, maximum);
        return;
    }
    ReadJsonUInt(group, setting.Name(), field);
    // The check runs on the field whether or not the key was read, so a value already held that
    // exceeds the bound also falls back. For example, 5000 against a maximum of 2020 gives the
    // default.
    if (field < minimum || field > maximum) {
        field = FieldIn(Defaults(), std::get<FieldOf<unsigned>>(setting.field));
    }
}

// A channel of a "manualControl" entry: missing or unreadable counts as 0, and only the low
// eight bits are kept.
std::uint8_t ReadChannel(const Json::Value& entry, const char* key) {
    unsigned channel = 0;
    ReadJsonUInt(entry, key, channel);
    // A negative or unreadable channel stays 0, and 300 keeps 300 & 0xFF = 44.
    return static_cast<std::uint8_t>(channel & 0xFF);
}

void ReadColours(const Json::Value& colours, Settings::WS2812& strip) {
    if (!colours.isArray()) return;
    // Entries past the LED count would be dropped at the end of the read; a long list is not
    // read for nothing.
    const Json::ArrayIndex used = std::min<Json::ArrayIndex>(colours.size(), strip.ledCount);
    // Example: three entries with an LED count of 8 give three colours here, and FromJson pads the
    // list later. The count used is ledCount as it stands when this row is read.
    strip.manualControl.resize(used);
    for (Json::ArrayIndex i = 0; i < used; ++i) {
        const Json::Value& entry = colours[i];
        strip.manualControl[i] =
            Ws2812Color{ReadChannel(entry, "r"), ReadChannel(entry, "g"), ReadChannel(entry, "b")};
    }
}

void ReadSetting(const Json::Value& root, const SettingSpec& setting, Settings& settings,
                 const std::optional<ScreenSize>& screen) {
    const Json::Value& group = GroupAt(root, setting.Group());
    // A missing group leaves the row's field unchanged.
    if (!group.isObject()) return;
    const std::string_view name = setting.Name();
    // Dispatches on the accessor's type; FieldOf<int> and FieldOf<unsigned> fall through to the
    // last branch.
    std::visit(
        [&](auto access) {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FieldOf<bool>>) {
                ReadJsonBool(group, name, access(settings));
            } else if constexpr (std::is_same_v<Access, FieldOf<std::string>>) {
                ReadJsonString(group, name, access(settings));
            } else if constexpr (std::is_same_v<Access, FieldOf<float>>) {
                float& number = access(settings);
                ReadJsonFloat(group, name, number);
                if (setting.outOfRange == OutOfRange::kClamped) {
                    const auto minimum = static_cast<float>(setting.range->minimum);
                    const auto maximum = static_cast<float>(setting.range->maximum);
                    // Example: with a range of 0 to 10, 12.5 becomes 10. The negated test also
                    // sends a NaN to the minimum.
                    if (!(number >= minimum)) {
                        number = minimum;
                    } else if (number > maximum) {
                        number = maximum;
                    }
                }
            } else if constexpr (std::is_same_v<Access, FontStyleFlag>) {
                bool set = false;
                // A missing key counts as false here, so it clears the bit instead of leaving it
                // as it was.
                ReadJsonBool(group, name, set);
                unsigned& style = access.font(settings).style;
                // The bit is widened to unsigned before ~ so that the mask covers the whole style
                // word.
                style = set ? style | access.bit : style & ~unsigned{access.bit};
            } else if constexpr (std::is_same_v<Access, ColourList>) {
                ReadColours(JsonMember(group, name), access.strip(settings));
            } else {
                ReadWhole(group, setting, access(settings), screen);
            }
        },
        setting.field);
}

Json::Value ColoursToJson(const std::vector<Ws2812Color>& colours) {
    Json::Value list(Json::arrayValue);
    for (const Ws2812Color& colour : colours) {
        Json::Value entry(Json::objectValue);
        entry["r"] = static_cast<unsigned>(colour.r);
        entry["g"] = static_cast<unsigned>(colour.g);
        entry["b"] = static_cast<unsigned>(colour.b);
        list.append(std::move(entry));
    }
    return list;
}

Json::Value SettingToJson(const SettingSpec& setting, const Settings& settings) {
    return std::visit(
        [&](auto access) -> Json::Value {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FontStyleFlag>) {
                return (FieldIn(settings, access.font).style & access.bit) != 0;
            } else if constexpr (std::is_same_v<Access, ColourList>) {
                return ColoursToJson(FieldIn(settings, access.strip).manualControl);
            } else if constexpr (std::is_same_v<Access, FieldOf<std::string>>) {
                return ToValidUtf8(FieldIn(settings, access));
            } else if constexpr (std::is_same_v<Access, FieldOf<float>>) {
                // Widened to double, the type in which Json::Value stores reals.
                return static_cast<double>(FieldIn(settings, access));
            } else {
                return FieldIn(settings, access);
            }
        },
        setting.field);
}

bool AtDefault(const SettingSpec& setting, const Settings& settings) {
    const Settings& defaults = Defaults();
    return std::visit(
        [&](auto access) {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FontStyleFlag>) {
                // Only this flag's bit is compared, so a change to another style flag does not
                // count.
                return (FieldIn(settings, access.font).style & access.bit) ==
                       (FieldIn(defaults, access.font).style & access.bit);
            } else if constexpr (std::is_same_v<Access, ColourList>) {
                return FieldIn(settings, access.strip).manualControl ==
                       FieldIn(defaults, access.strip).manualControl;
            } else {
                return FieldIn(settings, access) == FieldIn(defaults, access);
            }
        },
        setting.field);
}

bool Written(const SettingSpec& setting, const Settings& settings) {
    switch (setting.written) {
        case WrittenWhen::kAwayFromDefault:
            return !AtDefault(setting, settings);
        case WrittenWhen::kWithPowerBudget:
            // Rows of this kind are written together: when any one of them is away from its
            // default, all of them are written, including those still at default.
            return std::any_of(std::begin(kSettingsTable), std::end(kSettingsTable),
                               [&settings](const SettingSpec& other) {
                                   return other.written == WrittenWhen::kWithPowerBudget &&
                                          !AtDefault(other, settings);
                               });
        case WrittenWhen::kAlways:
        default:
            return true;
    }
}

// A minimum frequency at or above the maximum gives both their defaults.
void KeepFrequenciesInOrder(SpectrumAnalyzerConf& spectrum) {
    // Equal frequencies count too. For example, 20000 and 16000 both return to a
    // default-constructed conf's 40 and 16000.
    if (spectrum.minFreqHz >= spectrum.maxFreqHz) {
        const SpectrumAnalyzerConf defaults;
        spectrum.minFreqHz = defaults.minFreqHz;
        spectrum.maxFreqHz = defaults.maxFreqHz;
    }
}

}  // namespace

void Settings::FromJson(const Json::Value& root, std::optional<ScreenSize> screen) {
    // Rows are read in table order, so ReadColours sees the LED count as read so far.
    for (const SettingSpec& setting : kSettingsTable) ReadSetting(root, setting, *this, screen);
    // The rules that join keys.
    ws2812.manualControl.resize(ws2812.ledCount);
    // The order check runs only when the file has a "spectrumAnalyzer" object.
    if (JsonMember(root, "spectrumAnalyzer").isObject()) KeepFrequenciesInOrder(spectrumAnalyzer);
}

void Settings::ToJson(Json::Value& root) const {
    root = Json::Value(Json::objectValue);
    for (const SettingSpec& setting : kSettingsTable) {
        if (Written(setting, *this)) {
            // A group object appears only when at least one of its rows is written.
            GroupAt(root, setting.Group())[std::string(setting.Name())] =
                SettingToJson(setting, *this);
        }
    }
}

LoadStatus Settings::Read(const std::string& path, std::string* problem,
                          std::optional<ScreenSize> screen) {
    Json::Value root;
    const LoadStatus status = LoadJsonFileOrBackup(path, root, problem);
    if (status == kLoadOk || status == kLoadFromBackup) {
        // Fields without a usable key keep what this object already held, which need not be the
        // defaults.
        FromJson(root, screen);
    }
    return status;
}

SaveStatus Settings::Write(const std::string& path, std::string* failure) const {
    Json::Value root;
    ToJson(root);
    return SaveFileSafely(path, StyledJsonText(root), failure);
}
