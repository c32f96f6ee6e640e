#pragma once

#include <optional>
#include <string>
#include <vector>

// The parts of the freedesktop.org Desktop Entry format that an autostart entry needs.
namespace DesktopEntry {

// The Exec value (as written in the file) that runs `program` with no arguments: the path is
// quoted with its ", `, $ and \ escaped, "%" doubled so no field code arises, and then the
// file's own string escapes applied (\\, \n, \t, \r).
std::string ExecValueFor(const std::string& program);

// One argument of a parsed Exec line.
struct ExecArgument {
    std::string text;
    bool quotedWhole = false;  // the argument was one double-quoted string in the line
};

// Splits an Exec value as written in the file into its arguments, the way a launcher reads it.
// Nothing when the value is malformed or uses a field code other than %%, since a launcher
// would then run something other than the literal text.
std::optional<std::vector<ExecArgument>> ParseExecValue(const std::string& value);

// The keys of the [Desktop Entry] group of a key file, raw (unescaped later where needed).
// Nothing when the text is not a desktop entry (no such group first, or a malformed line).
struct Group {
    std::vector<std::pair<std::string, std::string>> keys;  // in file order
    const std::string* Find(const std::string& key) const;  // the last one, as readers take it
};
std::optional<Group> ParseDesktopEntryGroup(const std::string& text);

// True when `text` is valid UTF-8, which key files must be.
bool IsValidUtf8(const std::string& text);

}  // namespace DesktopEntry
