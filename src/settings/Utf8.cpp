/*
 * Replaces each byte that does not start a well-formed UTF-8 sequence with U+FFFD and leaves valid
 * sequences alone. ToValidUtf8 steps through the text with SequenceLength, which decodes one
 * sequence and rejects overlong forms, surrogates and anything above U+10FFFF. Valid runs are
 * copied in bulk only when a bad byte forces a flush.
 */
#include "settings/Utf8.h"

#include <cstddef>

namespace {

// Length of the well-formed sequence at s (at most n bytes available), or 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t SequenceLength(const unsigned char* s, std::size_t n) {
    const unsigned lead = s[0];
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned codePoint = 0;
    unsigned smallest = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (n < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string ToValidUtf8(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::string result;
    std::size_t copiedUpTo = 0;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t length = SequenceLength(bytes + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        result.append(text, copiedUpTo, i - copiedUpTo);
        result += kReplacement;
        // Only the one bad byte is replaced and decoding resumes after it, so E2 28 A1 becomes
        // U+FFFD, "(", U+FFFD.
        ++i;
        copiedUpTo = i;
    }
    // With no replacement made, the input is returned as it is and no copy is built.
    if (copiedUpTo == 0) {
        return text;
    }
    result.append(text, copiedUpTo, size - copiedUpTo);
    return result;
}
