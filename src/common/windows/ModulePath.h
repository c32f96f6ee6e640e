#pragma once

#include <string>

// The running executable's full path in the narrow (ANSI) code page, or empty when Windows
// does not tell.
std::string ExecutableModulePath();
