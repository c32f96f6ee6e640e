#pragma once

#include <string>

#include <json/value.h>

// Load status of a JSON file.
enum LoadStatus : int {
    kLoadOk = 0,
    kLoadException = 1,
    kLoadNotJson = 2,
    kLoadCannotOpen = 3,
    kLoadEmpty = 4,
    kLoadFromBackup = 5,  // the file failed; path + ".bak" was read instead
};

// Parses a settings text the way LoadJsonFile does: comments allowed, nesting limited.
// kLoadOk, kLoadNotJson or kLoadException; the value is null unless kLoadOk.
int ParseJsonText(const std::string& text, Json::Value& value);
// The text the settings file is written as (the library's styled layout: three-space indent,
// the members of every object in ascending key order, a line feed after every line).
std::string StyledJsonText(const Json::Value& value);

int LoadJsonFile(const std::string& path, Json::Value& value);
int LoadJsonFileOrBackup(const std::string& path, Json::Value& value);

// Replaces the file so that at every moment either it or path + ".bak" holds a complete
// document. 0 on success, 1 on failure (the file and its backup are then unchanged).
int SaveFileSafely(const std::string& path, const std::string& text);
