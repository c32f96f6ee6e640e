/*
 * Tests the Linux login registration, which is kept as a .desktop file in the autostart folder
 * under the XDG config home. The fixture points XDG_CONFIG_HOME and HOME into a fresh temporary
 * folder, so RegisterAutostart, IsAutostartRegistered and UnregisterAutostart only touch that
 * folder, and TearDown puts both variables back. Entries the program writes are read back with a
 * parser of the test's own (KeyValue, then LaunchArguments), which checks that the Exec line
 * starts exactly the given path as one argument. Entries written by hand check which files count
 * as a registration.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autostart.h"
#include "app/linux/XdgAutostartStore.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first. Binary mode writes the text byte for byte, so entries
// with odd characters arrive as given.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// How a launcher gets from an Exec line to the arguments of the program it starts, written
// here on its own so that it does not share a mistake with the code under test: first the key
// file's string escapes, then the field code %%, then the quoting of arguments.
std::optional<std::vector<std::string>> LaunchArguments(const std::string& execValue) {
    // Step one undoes the key file escapes. For example "My\sPrograms" becomes "My Programs".
    std::string unescaped;
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        if (execValue[i] != '\\') {
            unescaped.push_back(execValue[i]);
            continue;
        }
        // A lone backslash at the end, or an escape letter outside the five known ones, makes the
        // whole line unlaunchable.
        if (i + 1 >= execValue.size()) return std::nullopt;
        const char next = execValue[++i];
        // The two strings run in parallel: the position of the escape letter in from picks its
        // replacement in to, so 's' at 0 gives ' ' and '\\' at 4 gives '\'.
        const std::string from = "sntr\\";
        const std::string to = " \n\t\r\\";
        const auto at = from.find(next);
        if (at == std::string::npos) return std::nullopt;
        unescaped.push_back(to[at]);
    }

    std::string command;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        // Step two allows only %%, which becomes a single %. Any other field code, such as %f or a
        // trailing %, rejects the line, so "100%%" gives "100%" but "pix %f" gives nullopt.
        if (unescaped[i] == '%') {
            if (i + 1 >= unescaped.size() || unescaped[i + 1] != '%') return std::nullopt;
            ++i;
        }
        command.push_back(unescaped[i]);
    }

    std::vector<std::string> arguments;
    // Step three splits the command into arguments, and only a space separates them. A bare
    // argument may not contain a quote, backslash, $ or backtick. Inside quotes, a backslash must
    // be followed by one of those four, and an unescaped $ or backtick is refused. For example,
    // the command "a\"b" c yields the two arguments a"b and c.
    enum class State { kBetween, kBare, kQuoted, kQuotedEscape } state = State::kBetween;
    for (const char c : command) {
        switch (state) {
            case State::kBetween:
                if (c == ' ') break;
                arguments.emplace_back();
                if (c == '"') {
                    state = State::kQuoted;
                } else {
                    arguments.back().push_back(c);
                    state = State::kBare;
                }
                break;
            case State::kBare:
                if (c == ' ') {
                    state = State::kBetween;
                } else if (c == '"' || c == '\\' || c == '$' || c == '`') {
                    return std::nullopt;
                } else {
                    arguments.back().push_back(c);
                }
                break;
            case State::kQuoted:
                if (c == '"') {
                    state = State::kBetween;
                } else if (c == '\\') {
                    state = State::kQuotedEscape;
                } else if (c == '$' || c == '`') {
                    return std::nullopt;
                } else {
                    arguments.back().push_back(c);
                }
                break;
            case State::kQuotedEscape:
                if (c != '"' && c != '\\' && c != '$' && c != '`') return std::nullopt;
                arguments.back().push_back(c);
                state = State::kQuoted;
                break;
        }
    }
    // A quote left open at the end of the line is refused rather than closed silently.
    if (state == State::kQuoted || state == State::kQuotedEscape) return std::nullopt;
    return arguments;
}

// The value of `key` in the entry's [Desktop Entry] group, read line by line.
std::optional<std::string> KeyValue(const std::string& entry, const std::string& key) {
    // Takes any line that begins with exactly key=, in any group, and the last such line wins.
    // That is enough for the entries the program writes, but not for the hand-written cases
    // further down, which is why those go through IsAutostartRegistered instead.
    std::istringstream lines(entry);
    std::string line;
    std::optional<std::string> value;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
    }
    return value;
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, which is why the buffer is passed with data(). The
        // "config home" folder name puts a space in every entry path.
        std::string pattern = (fs::temp_directory_path() / "pixtrel-autostart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        configHome_ = temp_ / "config home";
        // Each value is remembered before it is overridden. An unset variable is saved as an empty
        // optional, so TearDown unsets it again instead of setting it to an empty string.
        Remember("XDG_CONFIG_HOME");
        Remember("HOME");
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        setenv("HOME", (temp_ / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : savedEnvironment_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        // The error_code overload keeps cleanup from throwing in TearDown.
        fs::remove_all(temp_, ignored);
    }

    void Remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        savedEnvironment_.emplace_back(
            name, value ? std::optional<std::string>(value) : std::optional<std::string>());
    }

    fs::path Entry(const std::string& name) const {
        return configHome_ / "autostart" / (name + ".desktop");
    }

    fs::path temp_;
    fs::path configHome_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// Paths that a naive Exec line would split, expand or mangle.
const char* const kAwkwardPaths[] = {
    "/usr/bin/pixtrel",
    "/opt/My Programs/pixtrel",
    "/home/a\"b/pix \"trel\"",
    "/home/back\\slash/\\\\double\\",
    "/home/$HOME/pix$(reboot)",
    "/home/`id`/pixtrel",
    "/home/100%/pix%f%%u%",
    "/home/semi;colon/hash#/eq=/ti~lde/pipe|amp&/star*?/paren()/lt<gt>/'single'",
    "/home/tab\there/new\nline/ret\rurn",
    "/home/\xc3\xbc"
    "ber/\xe2\x82\xac/pixtrel",
    "/home/ leading and trailing /pixtrel ",
};

TEST_F(AutostartTest, RegisteredExecRunsExactlyThePathAsOneArgument) {
    for (const char* path : kAwkwardPaths) {
        SCOPED_TRACE(path);
        // The quoted form is the one GetAutostartEntry produces for a real executable.
        const std::string data = std::string("\"") + path + "\"";

        // Each path registers over the same pixtrel entry, so every iteration reads back only its
        // own path.
        ASSERT_TRUE(RegisterAutostart("pixtrel", data));
        EXPECT_TRUE(IsAutostartRegistered("pixtrel", data));

        const std::string entry = ReadTextFile(Entry("pixtrel"));
        // A result of 0 from rfind with start position 0 means the file begins with the group
        // header.
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_EQ(KeyValue(entry, "Type"), "Application");
        EXPECT_EQ(KeyValue(entry, "Name"), "Pixtrel");
        const auto exec = KeyValue(entry, "Exec");
        ASSERT_TRUE(exec.has_value());
        const auto arguments = LaunchArguments(*exec);
        ASSERT_TRUE(arguments.has_value()) << *exec;
        // The round trip must give exactly the one original path. Splitting at spaces, expanding $
        // or backticks, or losing % or backslashes all fail here.
        EXPECT_EQ(*arguments, std::vector<std::string>{path}) << *exec;
    }
}

TEST_F(AutostartTest, RegisteringCreatesTheFolderAndReplacesTheEntryWhole) {
    // Neither the config home nor the autostart folder exists yet, so registering has to create
    // the whole chain.
    ASSERT_FALSE(fs::exists(configHome_));
    ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/opt/old/pixtrel\""));
    ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/opt/new/pixtrel\""));

    EXPECT_TRUE(IsAutostartRegistered("pixtrel", "\"/opt/new/pixtrel\""));
    EXPECT_FALSE(IsAutostartRegistered("pixtrel", "\"/opt/old/pixtrel\""));
    // No temporary file is left beside the entry.
    std::vector<std::string> files;
    for (const auto& file : fs::directory_iterator(configHome_ / "autostart")) {
        files.push_back(file.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"pixtrel.desktop"});
    struct stat info {};
    ASSERT_EQ(stat(Entry("pixtrel").c_str(), &info), 0);
    // Only the permission bits are compared: readable by everyone, writable only by the owner.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AutostartTest, RegisteringRefusesWhatCannotBeStoredSafely) {
    struct Case {
        const char* what;
        std::string name;
        std::string data;
    };
    // The names with a slash or .. could write outside the autostart folder. The data must be
    // quoted, non-empty, valid UTF-8 and free of NUL. In the NUL case the length of 14 is given
    // explicitly, so the string keeps the NUL and what follows it.
    const Case cases[] = {
        {"empty name", "", "\"/usr/bin/pixtrel\""},
        {"name leaving the folder", "../pixtrel", "\"/usr/bin/pixtrel\""},
        {"name with a slash", "a/b", "\"/usr/bin/pixtrel\""},
        {"data without quotes", "pixtrel", "/usr/bin/pixtrel"},
        {"data with one quote", "pixtrel", "\""},
        {"empty path", "pixtrel", "\"\""},
        {"path that is not UTF-8", "pixtrel", "\"/home/\xff\xfe/pixtrel\""},
        {"path holding a NUL", "pixtrel", std::string("\"/usr/bin\0/sh\"", 14)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_FALSE(RegisterAutostart(testCase.name, testCase.data));
    }
    // None of the refused calls may even create the folder. The second check looks for an entry
    // that "../pixtrel" would have placed one level up.
    EXPECT_FALSE(fs::exists(configHome_ / "autostart"));
    EXPECT_FALSE(fs::exists(temp_ / "config home" / "pixtrel.desktop"));
}

TEST_F(AutostartTest, RegisteringFailsWhenTheFolderCannotBeMade) {
    // A regular file where the autostart folder belongs makes creating the folder fail, and
    // registering must report that.
    WriteFile(configHome_ / "autostart", "a file where the folder belongs\n");
    EXPECT_FALSE(RegisterAutostart("pixtrel", "\"/usr/bin/pixtrel\""));
}

TEST_F(AutostartTest, OnlyAMatchingVisibleApplicationEntryCountsAsRegistered) {
    const std::string data = "\"/opt/My Programs/pixtrel\"";
    struct Case {
        const char* what;
        const char* entry;  // nullptr: no file
        bool registered;
    };
    // These cases follow the key file rules: comments, blank lines, spaces around =, \s escapes
    // and later groups are all allowed. [Desktop Entry] must be the first group, Type must be
    // Application, Hidden=true disables the entry, and letter case matters. The Exec line must
    // also be quoted exactly as the program writes it; an unquoted \s line that gives the same
    // single argument still does not count.
    const Case cases[] = {
        {"no entry", nullptr, false},
        {"as written by the program",
         "[Desktop Entry]\nType=Application\nName=Pixtrel\nExec=\"/opt/My Programs/pixtrel\"\n",
         true},
        {"other escapes, comments, spaces around =, later groups",
         "# written by hand\n\n[Desktop Entry]\nName = Pixtrel\nType= Application\n"
         "Exec =\"/opt/My\\sPrograms/pixtrel\"\nHidden=false\n[Desktop Action x]\nExec=other\n",
         true},
        {"hidden",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/My Programs/pixtrel\"\n"
         "Hidden=true\n",
         false},
        {"path without quotes is split",
         "[Desktop Entry]\nType=Application\nExec=/opt/My Programs/pixtrel\n", false},
        {"one argument without quotes",
         "[Desktop Entry]\nType=Application\nExec=/opt/My\\sPrograms/pixtrel\n", false},
        {"different letter case",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/my programs/pixtrel\"\n", false},
        {"extra argument",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/My Programs/pixtrel\" --evil\n", false},
        {"field code", "[Desktop Entry]\nType=Application\nExec=\"/opt/My Programs/pixtrel\" %f\n",
         false},
        {"not an application", "[Desktop Entry]\nType=Link\nExec=\"/opt/My Programs/pixtrel\"\n",
         false},
        {"no type", "[Desktop Entry]\nExec=\"/opt/My Programs/pixtrel\"\n", false},
        {"no exec", "[Desktop Entry]\nType=Application\n", false},
        {"another group first",
         "[Other]\nType=Application\n[Desktop Entry]\nType=Application\n"
         "Exec=\"/opt/My Programs/pixtrel\"\n",
         false},
        {"no group", "Type=Application\nExec=\"/opt/My Programs/pixtrel\"\n", false},
        {"unterminated quote",
         "[Desktop Entry]\nType=Application\nExec=\"/opt/My Programs/pixtrel\n", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::error_code ignored;
        // Every case starts with no file. The error_code overload makes a missing file no error.
        fs::remove(Entry("pixtrel"), ignored);
        if (testCase.entry != nullptr) WriteFile(Entry("pixtrel"), testCase.entry);
        EXPECT_EQ(IsAutostartRegistered("pixtrel", data), testCase.registered);
    }
}

TEST_F(AutostartTest, AHiddenEntryIsReplacedByRegistering) {
    // A hidden entry for the very same path is not a registration, and registering must overwrite
    // it.
    WriteFile(Entry("pixtrel"),
              "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/pixtrel\"\nHidden=true\n");
    ASSERT_FALSE(IsAutostartRegistered("pixtrel", "\"/usr/bin/pixtrel\""));
    ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/usr/bin/pixtrel\""));
    EXPECT_TRUE(IsAutostartRegistered("pixtrel", "\"/usr/bin/pixtrel\""));
}

TEST_F(AutostartTest, TheEntryIsLookedUpUnderItsOwnName) {
    ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/usr/bin/pixtrel\""));
    // Another name looks at another file, and unquoted data does not match the quoted data that
    // was stored.
    EXPECT_FALSE(IsAutostartRegistered("other", "\"/usr/bin/pixtrel\""));
    EXPECT_FALSE(IsAutostartRegistered("pixtrel", "/usr/bin/pixtrel"));
}

TEST_F(AutostartTest, UnregisteringDeletesTheEntryAndSucceedsWhenThereIsNone) {
    ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/usr/bin/pixtrel\""));
    ASSERT_TRUE(RegisterAutostart("keep", "\"/usr/bin/keep\""));

    EXPECT_TRUE(UnregisterAutostart("pixtrel"));
    EXPECT_FALSE(fs::exists(Entry("pixtrel")));
    EXPECT_FALSE(IsAutostartRegistered("pixtrel", "\"/usr/bin/pixtrel\""));
    EXPECT_TRUE(IsAutostartRegistered("keep", "\"/usr/bin/keep\""));

    EXPECT_TRUE(UnregisterAutostart("pixtrel"));  // already gone
    fs::remove_all(configHome_);
    // Removing the whole config home checks that a missing autostart folder still counts as
    // success.
    EXPECT_TRUE(UnregisterAutostart("pixtrel"));  // no autostart folder at all
}

TEST_F(AutostartTest, UnregisteringReportsAnEntryItCannotDelete) {
    // A folder in the entry's place cannot be removed by unregistering, and the call must say so.
    fs::create_directories(Entry("pixtrel"));  // a folder of that name cannot be unlinked
    EXPECT_FALSE(UnregisterAutostart("pixtrel"));
    // A name that would leave the folder is reported as a failure, not as already removed.
    EXPECT_FALSE(UnregisterAutostart("../x"));
}

TEST_F(AutostartTest, WithoutAnAbsoluteXdgConfigHomeTheEntryGoesUnderHome) {
    // Unset, empty and relative values all fall back to $HOME/.config. The last check also makes
    // sure no "relative" folder appeared in the current directory.
    for (const char* configHome : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        SCOPED_TRACE(configHome ? configHome : "(unset)");
        if (configHome == nullptr) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", configHome, 1);
        }
        const fs::path expected = temp_ / "home" / ".config" / "autostart" / "pixtrel.desktop";
        EXPECT_EQ(XdgAutostartStore::EntryPath("pixtrel"), expected.string());
        ASSERT_TRUE(RegisterAutostart("pixtrel", "\"/usr/bin/pixtrel\""));
        EXPECT_TRUE(fs::exists(expected));
        ASSERT_TRUE(UnregisterAutostart("pixtrel"));
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST(AutostartEntry, NamesTheRunningExecutableAndQuotesItsPath) {
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    // /proc/self/exe names this test binary, and stem drops any extension to give the expected
    // entry name.
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(name, executable.stem().string());
    EXPECT_EQ(data, "\"" + executable.string() + "\"");
}

}  // namespace
