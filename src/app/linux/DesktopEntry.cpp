/*
 * Builds the Exec value of a desktop entry for a program path, and reads such values and the
 * [Desktop Entry] group back out of a key file. Writing applies two layers: first Exec quoting,
 * then the key file's string escapes. ParseExecValue undoes them in reverse order and refuses
 * anything a launcher would read as something other than the literal text. The group parser, Exec
 * parser and UTF-8 check together let the autostart store judge whether a stored entry runs
 * exactly one given program.
 */
#include "app/linux/DesktopEntry.h"

#include <cstring>

namespace DesktopEntry {
namespace {

// Characters that Exec arguments must escape inside double quotes.
bool NeedsQuoteEscape(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// Characters an unquoted Exec argument may not contain.
bool IsReserved(char c) {
    // strchr also matches the string's terminator, so a zero byte counts as reserved too.
    return std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr;
}

// Undoes the key file's string escapes (\s \n \t \r \\); anything else is malformed.
std::optional<std::string> UnescapeString(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the whole value is
        // malformed.
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Resolves "%%"; any other field code would make a launcher insert file names or URLs.
std::optional<std::string> ResolvePercent(const std::string& command) {
    std::string out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] != '%') {
            out += command[i];
            continue;
        }
        // A lone '%' at the end, or one before any other letter such as %f or %u, is a field code
        // and is refused; "50%%" resolves to "50%".
        if (i + 1 == command.size() || command[i + 1] != '%') return std::nullopt;
        out += '%';
        ++i;
    }
    return out;
}

std::string_view Trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string ExecValueFor(const std::string& program) {
    std::string command = "\"";
    for (const char c : program) {
        // Example: the path /opt/a$b%c becomes "/opt/a\$b%%c" with the quotes. The second loop
        // then doubles the backslash, so the file holds "/opt/a\\$b%%c".
        if (NeedsQuoteEscape(c)) command += '\\';
        if (c == '%') command += '%';
        command += c;
    }
    command += '"';

    // Second layer: the key file's string escapes, which UnescapeString undoes first when parsing.
    std::string value;
    for (const char c : command) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::optional<std::vector<ExecArgument>> ParseExecValue(const std::string& value) {
    // The layers come off in the reverse order of ExecValueFor: string escapes first, then %%.
    const auto unescaped = UnescapeString(value);
    if (!unescaped) return std::nullopt;
    const auto command = ResolvePercent(*unescaped);
    if (!command) return std::nullopt;

    std::vector<ExecArgument> arguments;
    const std::string& line = *command;
    std::size_t i = 0;
    while (i < line.size()) {
        // Only spaces separate arguments. A tab outside quotes is refused as reserved.
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        ExecArgument argument;
        if (line[i] == '"') {
            argument.quotedWhole = true;
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;  // unterminated
                const char c = line[i];
                if (c == '"') break;
                if (c == '`' || c == '$') return std::nullopt;  // a shell would expand these
                if (c == '\\') {
                    // Inside quotes a backslash may escape only ", `, $ or \. The backslash is
                    // dropped and the character after it is kept.
                    if (++i == line.size() || !NeedsQuoteEscape(line[i])) return std::nullopt;
                }
                argument.text += line[i];
            }
            ++i;
            // The closing quote must end the argument, so "a"b is refused rather than joined into
            // one argument.
            if (i < line.size() && line[i] != ' ') return std::nullopt;  // not quoted in whole
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                if (IsReserved(line[i])) return std::nullopt;
                argument.text += line[i];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

const std::string* Group::Find(const std::string& key) const {
    const std::string* found = nullptr;
    for (const auto& [name, value] : keys) {
        // There is no break, so a later duplicate key overrides an earlier one.
        if (name == key) found = &value;
    }
    return found;
}

std::optional<Group> ParseDesktopEntryGroup(const std::string& text) {
    Group group;
    bool inGroup = false;
    std::size_t start = 0;
    // A last line without a newline is still read. start then moves past the end, which ends the
    // loop.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;

        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A second header ends the group. Anything after it, even malformed lines, is never
            // examined.
            if (inGroup) break;  // later groups (actions) do not concern the entry itself
            // The first header must be exactly [Desktop Entry]. A key line before any header fails
            // below because inGroup is still false.
            if (line != "[Desktop Entry]") return std::nullopt;
            inGroup = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = Trimmed(line.substr(0, equals));
        std::string_view rest = line.substr(equals + 1);
        // Only blanks before the value are removed; trailing ones stay part of the raw value.
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (key.empty()) return std::nullopt;
        group.keys.emplace_back(std::string(key), std::string(rest));
    }
    // Text with no header at all, including empty text, is not a desktop entry.
    if (!inGroup) return std::nullopt;
    return group;
}

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // Example: C3 A9 gives code 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least
            // 0x80 and accepted. C0 80 decodes to 0, below the minimum, so this overlong form is
            // refused.
            length = 2, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogate halves and values above the last code point are refused even when their
        // encoding is well formed.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace DesktopEntry
