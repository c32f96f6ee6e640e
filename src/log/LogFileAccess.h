#pragma once

#include <cstdio>
#include <string>

// The platform's side of the log file. On failure each returns null or false with errno
// telling why.

// Opens the log file for appending, or creates it; no child process inherits it.
std::FILE* OpenLogForAppend(const std::string& name);
// Opens the log file emptied, or creates it; no child process inherits it.
std::FILE* OpenLogTruncated(const std::string& name);
// Gives the file `from` the name `to`, replacing a file of that name.
bool RenameReplacing(const std::string& from, const std::string& to);
