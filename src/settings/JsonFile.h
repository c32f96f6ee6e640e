#pragma once

#include <string>

#include <json/value.h>

#include "settings/FileStatus.h"

// Parses a settings text the way LoadJsonFile does: comments allowed, nesting limited.
// kLoadOk, kLoadNotJson or kLoadException; the value is null unless kLoadOk.
LoadStatus ParseJsonText(const std::string& text, Json::Value& value);
// The text the settings file is written as (the library's styled layout: three-space indent,
// the members of every object in ascending key order, a line feed after every line).
std::string StyledJsonText(const Json::Value& value);

LoadStatus LoadJsonFile(const std::string& path, Json::Value& value);
LoadStatus LoadJsonFileOrBackup(const std::string& path, Json::Value& value);

// Replaces the file so that at every moment either it or path + ".bak" holds a complete
// document.
SaveStatus SaveFileSafely(const std::string& path, const std::string& text);
