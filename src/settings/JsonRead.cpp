#include "settings/JsonRead.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "settings/Utf8.h"

// The conversions are done here, type by type, instead of with the library's as...() calls:
// those throw on values a hand-edited file may well contain (text for a number, -1 for an
// unsigned field), and no settings file may stop the program from starting.

namespace {

const Json::Value* FindMember(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) {
        return nullptr;
    }
    return object.find(key.data(), key.data() + key.size());
}

// A whole number between minimum and maximum: integers, reals truncated toward zero, booleans
// as 1/0 and null as 0. Anything else, or a value outside the bounds, gives nothing.
std::optional<std::int64_t> ToWholeNumber(const Json::Value& value, std::int64_t minimum,
                                          std::int64_t maximum) {
    switch (value.type()) {
        case Json::nullValue:
            return 0;
        case Json::booleanValue:
            return value.asBool() ? 1 : 0;
        case Json::intValue: {
            const std::int64_t number = value.asLargestInt();
            if (number < minimum || number > maximum) {
                return std::nullopt;
            }
            return number;
        }
        case Json::uintValue: {
            const std::uint64_t number = value.asLargestUInt();
            if (number > static_cast<std::uint64_t>(maximum)) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(number);
        }
        case Json::realValue: {
            // Both bounds are exact in a double; NaN fails both tests.
            const double number = value.asDouble();
            if (!(number >= static_cast<double>(minimum) &&
                  number <= static_cast<double>(maximum))) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(std::trunc(number));
        }
        default:
            return std::nullopt;
    }
}

std::optional<int> ToInt(const Json::Value& value) {
    const auto number =
        ToWholeNumber(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!number) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

std::optional<unsigned> ToUInt(const Json::Value& value) {
    const auto number = ToWholeNumber(value, 0, std::numeric_limits<unsigned>::max());
    if (!number) {
        return std::nullopt;
    }
    return static_cast<unsigned>(*number);
}

// A number is true when it is not zero; NaN and the infinities, which the program never
// writes, give nothing.
std::optional<bool> ToBool(const Json::Value& value) {
    switch (value.type()) {
        case Json::booleanValue:
            return value.asBool();
        case Json::intValue:
            return value.asLargestInt() != 0;
        case Json::uintValue:
            return value.asLargestUInt() != 0;
        case Json::realValue:
            if (!std::isfinite(value.asDouble())) return std::nullopt;
            return value.asDouble() != 0.0;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            return value.getString(&begin, &end) && begin != end;
        }
        case Json::arrayValue:
        case Json::objectValue:
            return value.size() != 0;
        case Json::nullValue:
        default:
            return false;
    }
}

// Rounds to float. NaN, an infinity and a magnitude beyond the float range give nothing: the
// program never writes such a number, and the field keeps its value as for any other value it
// cannot use (an out-of-range conversion would be undefined in C++ besides).
std::optional<float> DoubleToFloat(double number) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (!(number >= -kLargest && number <= kLargest)) {
        return std::nullopt;
    }
    return static_cast<float>(number);
}

std::optional<float> ToFloat(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            return 0.0f;
        case Json::booleanValue:
            return value.asBool() ? 1.0f : 0.0f;
        case Json::intValue:
            return DoubleToFloat(static_cast<double>(value.asLargestInt()));
        case Json::uintValue:
            return DoubleToFloat(static_cast<double>(value.asLargestUInt()));
        case Json::realValue:
            return DoubleToFloat(value.asDouble());
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ToString(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            return std::string();
        case Json::booleanValue:
            return std::string(value.asBool() ? "true" : "false");
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!value.getString(&begin, &end)) {
                return std::string();
            }
            return ToValidUtf8(std::string(begin, end));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

void ReadJsonString(const Json::Value& object, std::string_view key, std::string& field) {
    if (const Json::Value* member = FindMember(object, key)) {
        if (auto text = ToString(*member)) {
            field = std::move(*text);
        }
    }
}

void ReadJsonInt(const Json::Value& object, std::string_view key, int& field) {
    ReadJsonIntInRange(object, key, field, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max());
}

void ReadJsonUInt(const Json::Value& object, std::string_view key, unsigned& field) {
    ReadJsonUIntInRange(object, key, field, 0, std::numeric_limits<unsigned>::max());
}

void ReadJsonBool(const Json::Value& object, std::string_view key, bool& field) {
    if (const Json::Value* member = FindMember(object, key)) {
        if (const auto truth = ToBool(*member)) {
            field = *truth;
        }
    }
}

void ReadJsonFloat(const Json::Value& object, std::string_view key, float& field) {
    if (const Json::Value* member = FindMember(object, key)) {
        if (const auto number = ToFloat(*member)) {
            field = *number;
        }
    }
}

void ReadJsonIntInRange(const Json::Value& object, std::string_view key, int& field, int minimum,
                        int maximum) {
    if (const Json::Value* member = FindMember(object, key)) {
        const auto number = ToInt(*member);
        if (number && *number >= minimum && *number <= maximum) {
            field = *number;
        }
    }
}

void ReadJsonUIntInRange(const Json::Value& object, std::string_view key, unsigned& field,
                         unsigned minimum, unsigned maximum) {
    if (const Json::Value* member = FindMember(object, key)) {
        const auto number = ToUInt(*member);
        if (number && *number >= minimum && *number <= maximum) {
            field = *number;
        }
    }
}

const Json::Value& JsonMember(const Json::Value& object, std::string_view key) {
    const Json::Value* member = FindMember(object, key);
    return member ? *member : Json::Value::nullSingleton();
}
