// Prints the settings reference, docs/settings.md, made from the settings table. The test
// settings_reference_up_to_date compares the committed file with this program's output.

#include <cstdio>
#include <iostream>
#include <string>
#include <type_traits>
#include <variant>

#include "settings/SettingsTable.h"

namespace {

std::string Number(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", number);
    return text;
}

std::string TypeText(const SettingSpec& setting) {
    return std::visit(
        [](auto access) -> std::string {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FieldOf<bool>> ||
                          std::is_same_v<Access, FontStyleFlag>) {
                return "boolean";
            } else if constexpr (std::is_same_v<Access, FieldOf<int>>) {
                return "integer";
            } else if constexpr (std::is_same_v<Access, FieldOf<unsigned>>) {
                return "unsigned integer";
            } else if constexpr (std::is_same_v<Access, FieldOf<float>>) {
                return "number";
            } else if constexpr (std::is_same_v<Access, FieldOf<std::string>>) {
                return "text";
            } else {
                return "list of {r, g, b}";
            }
        },
        setting.field);
}

std::string DefaultText(const SettingSpec& setting) {
    Settings defaults;
    return std::visit(
        [&defaults](auto access) -> std::string {
            using Access = decltype(access);
            if constexpr (std::is_same_v<Access, FieldOf<bool>>) {
                return access(defaults) ? "true" : "false";
            } else if constexpr (std::is_same_v<Access, FontStyleFlag>) {
                return (access.font(defaults).style & access.bit) != 0 ? "true" : "false";
            } else if constexpr (std::is_same_v<Access, FieldOf<std::string>>) {
                return "`\"" + access(defaults) + "\"`";
            } else if constexpr (std::is_same_v<Access, ColourList>) {
                return "all black";
            } else {
                return Number(static_cast<double>(access(defaults)));
            }
        },
        setting.field);
}

bool IsNumber(const SettingSpec& setting) {
    return std::holds_alternative<FieldOf<int>>(setting.field) ||
           std::holds_alternative<FieldOf<unsigned>>(setting.field) ||
           std::holds_alternative<FieldOf<float>>(setting.field);
}

std::string RangeText(const SettingSpec& setting) {
    if (!setting.range) return IsNumber(setting) ? "any" : "";
    std::string text = Number(setting.range->minimum) + " to ";
    if (setting.screenBound.axis == ScreenBound::kNone) {
        text += Number(setting.range->maximum);
    } else {
        text += setting.screenBound.axis == ScreenBound::kWidth ? "screen width" : "screen height";
        const int margin = setting.screenBound.margin;
        text += (margin < 0 ? " - " : " + ") + std::to_string(margin < 0 ? -margin : margin);
    }
    switch (setting.outOfRange) {
        case OutOfRange::kDefault:
            return text + "; beyond: the default";
        case OutOfRange::kClamped:
            return text + "; beyond: the nearer bound";
        case OutOfRange::kIgnored:
        default:
            return text;
    }
}

std::string WrittenText(WrittenWhen written) {
    switch (written) {
        case WrittenWhen::kAwayFromDefault:
            return "when not the default";
        case WrittenWhen::kWithPowerBudget:
            return "with the power budget";
        case WrittenWhen::kAlways:
        default:
            return "always";
    }
}

}  // namespace

int main() {
    std::cout << R"(# Settings reference

<!-- Made from src/settings/SettingsTable.h; do not edit. After changing the table, run
     cmake --build <build folder> --target update_settings_reference -->

The settings file `pixtrel.json` holds one object per group below. A key that is missing, or
whose value does not convert to its type, keeps its default. A value outside its range is
ignored, so the key keeps its default, unless the Range column says otherwise. Keys the program
does not know are dropped at the next save.

The power budget's four keys are written together once any of them differs from its default,
and not at all before. Defaults are those of the Linux build; on Windows the port is a COM
port name.
)";
    std::string_view section;
    for (const SettingSpec& setting : kSettingsTable) {
        const std::string_view group = setting.key.substr(0, setting.key.find('.'));
        if (group != section) {
            section = group;
            std::cout << "\n## " << group << "\n\n"
                      << "| Key | Type | Default | Range | Unit | Written | Meaning |\n"
                      << "|---|---|---|---|---|---|---|\n";
        }
        std::cout << "| `" << setting.key.substr(group.size() + 1) << "` | " << TypeText(setting)
                  << " | " << DefaultText(setting) << " | " << RangeText(setting) << " | "
                  << setting.unit << " | " << WrittenText(setting.written) << " | "
                  << (setting.unused ? "Unused, kept for files that hold it. " : "")
                  << setting.meaning << " |\n";
    }
    return 0;
}
