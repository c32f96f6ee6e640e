#pragma once

#include <string>

// The text with every byte that does not begin a well-formed UTF-8 sequence replaced by U+FFFD.
// The JSON writer escapes strings as UTF-8 and, given a malformed sequence, may swallow the bytes
// after it; a settings string must come back from the file as it went in.
std::string ToValidUtf8(const std::string& text);
