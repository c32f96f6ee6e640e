/*
 * Parses from the left: leading blanks, one sign, an optional hex prefix, then digits to the end
 * of the text; any other character, including a trailing blank, gives def.
 */
#include "common/StrToIntDef.h"

#include <cstdint>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int StrToIntDef(std::string_view text, int def) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    // A lone "$", "x" or "X" counts as a prefix, so "x1F" gives 31.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    const std::string_view digits = text.substr(i);
    // A sign or prefix with no digits after it, as in "-" or "0x", gives def.
    if (digits.empty()) return def;

    if (hex) {
        // More than eight hex digits cannot fit 32 bits, even when they are leading zeros.
        if (digits.size() > 8) return def;
        std::uint32_t pattern = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return def;
            pattern = pattern * 16 + static_cast<std::uint32_t>(d);
        }
        // The digits give a 32-bit pattern; the sign then negates it in two's complement.
        if (negative) pattern = 0u - pattern;
        return static_cast<int>(pattern);
    }

    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return def;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return def;  // stop before the count can overflow
    }
    // The loop lets 2147483648 through so that "-2147483648" reaches INT32_MIN; without the minus
    // it is rejected on the next line.
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return def;
    return static_cast<int>(value);
}
