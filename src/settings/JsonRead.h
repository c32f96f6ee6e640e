#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

// Each reads `key` from `object` into `field`. An absent key (or an object that is not a JSON
// object) leaves the field unchanged; JSON null reads as 0, false or "". A value that does not
// convert to the field's type also leaves the field unchanged. A text keeps its valid UTF-8
// and has each malformed byte replaced by U+FFFD, so that it is written back as it was read.
void ReadJsonString(const Json::Value& object, std::string_view key, std::string& field);
void ReadJsonInt(const Json::Value& object, std::string_view key, int& field);
void ReadJsonUInt(const Json::Value& object, std::string_view key, unsigned& field);
void ReadJsonBool(const Json::Value& object, std::string_view key, bool& field);
void ReadJsonFloat(const Json::Value& object, std::string_view key, float& field);
// Store the value only when minimum <= value <= maximum.
void ReadJsonIntInRange(const Json::Value& object, std::string_view key, int& field, int minimum,
                        int maximum);
void ReadJsonUIntInRange(const Json::Value& object, std::string_view key, unsigned& field,
                         unsigned minimum, unsigned maximum);
// The member `key` of `object`; JSON null when it is absent or `object` is not a JSON object.
const Json::Value& JsonMember(const Json::Value& object, std::string_view key);
