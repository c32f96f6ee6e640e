#pragma once

#include <string_view>

// Converts a number the user typed: blanks, an optional sign, then decimal digits or up to eight
// hexadecimal digits after "$", "x", "X", "0x" or "0X" (giving the 32-bit pattern, so $FFFFFFFF
// is -1). Anything else, an empty text or a decimal value outside the int range yields `def`.
int StrToIntDef(std::string_view text, int def);
