#pragma once

#include <cstddef>
#include <string>

#include <json/value.h>

#include "settings/FileStatus.h"

// No settings document comes near this; a larger file is a mistake (a log or a picture saved
// under the name) and is not read, so that it cannot hold up the start or fill the memory.
constexpr std::size_t kMaxSettingsFileSize = 16 * 1024 * 1024;

// Parses a settings text the way LoadJsonFile does: comments allowed, nesting limited.
// kLoadOk, kLoadNotJson or kLoadException; the value is null unless kLoadOk. `problem`, when
// given, receives the parser's account of a failure on one line.
LoadStatus ParseJsonText(const std::string& text, Json::Value& value,
                         std::string* problem = nullptr);
// The text the settings file is written as (the library's styled layout: three-space indent,
// the members of every object in ascending key order, a line feed after every line).
std::string StyledJsonText(const Json::Value& value);

// `problem`, when given, receives what was wrong with the file on one line ("" when it loaded).
LoadStatus LoadJsonFile(const std::string& path, Json::Value& value,
                        std::string* problem = nullptr);
// `problem` describes the file itself, not its backup. A symbolic link's backup is the one
// beside the file the link ends at, where the saves put it.
LoadStatus LoadJsonFileOrBackup(const std::string& path, Json::Value& value,
                                std::string* problem = nullptr);

// Replaces the file so that at every moment either it or path + ".bak" holds a complete
// document. Safe against another program saving into the same folder at the same time. A
// symbolic link stays a link: the file it ends at is replaced. `failure`, when given, receives
// the reason of a failed save with the step and the file it failed on.
SaveStatus SaveFileSafely(const std::string& path, const std::string& text,
                          std::string* failure = nullptr);
