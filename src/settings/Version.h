#pragma once

#include <string>

// The program's version as "1.02.03.04" for the file at `path`, or "" when that file does not
// exist. Linux executables carry no version resource; the build compiles its own version in.
std::string GetFileVersionString(const std::string& path);
