#pragma once

#include <string>

// printf-style text into a string, for lines that are composed now and printed later; at most
// 2047 characters are kept.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
