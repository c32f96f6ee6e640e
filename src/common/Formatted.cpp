/*
 * Formats into a 2048-byte stack buffer; vsnprintf cuts longer text and still ends it with a
 * terminating zero.
 */
#include "common/Formatted.h"

#include <cstdarg>
#include <cstdio>

std::string Formatted(const char* format, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}
