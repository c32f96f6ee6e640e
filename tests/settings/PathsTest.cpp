// Where the settings and log files live, and the version text of the About box.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/JsonFile.h"
#include "settings/Paths.h"
#include "settings/Version.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// Sets an environment variable (nullptr: unsets it) and restores it afterwards.
class EnvironmentGuard {
public:
    // The old value is copied before Set changes the variable. An unset variable leaves old_
    // empty, so the destructor unsets it again instead of setting it to an empty string.
    EnvironmentGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~EnvironmentGuard() { Set(old_ ? old_->c_str() : nullptr); }
    // Copying is deleted: two guards for one variable would both restore it when they are
    // destroyed.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // The overwrite flag of 1 replaces any value already set. nullptr removes the variable
    // entirely.
    void Set(const char* value) {
        if (value) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    // Empty means the variable was unset when the guard was made. This is distinct from a variable
    // that was set to "".
    std::optional<std::string> old_;
};

TEST(PathsTest, FilesLiveInTheXdgFolders) {
    TempDir dir;
    // The temporary string lives until the guard's constructor has returned, and setenv copies the
    // value.
    const EnvironmentGuard config("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str());
    const EnvironmentGuard state("XDG_STATE_HOME", (dir.Path() + "/state").c_str());
    // The folder is always "pixtrel", and the file name comes from the argument. The test below
    // shows this with "led".
    EXPECT_EQ(SettingsFilePath("pixtrel"), dir.Path() + "/config/pixtrel/pixtrel.json");
    EXPECT_EQ(LogFilePath("pixtrel"), dir.Path() + "/state/pixtrel/pixtrel.log");

    // The first save creates the missing folders.
    const std::string settingsFile = SettingsFilePath("pixtrel");
    ASSERT_EQ(SaveFileSafely(settingsFile, "{}\n"), 0);
    EXPECT_EQ(ReadTextFile(settingsFile), "{}\n");
}

TEST(PathsTest, UnsetEmptyOrRelativeXdgValuesMeanTheFoldersInHome) {
    TempDir dir;
    const EnvironmentGuard home("HOME", dir.Path().c_str());
    // Every value here is ignored: unset, empty, relative, and "~/config", which gets no tilde
    // expansion and so counts as relative.
    const char* const values[] = {nullptr, "", "relative/config", "./config", "~/config"};
    for (const char* value : values) {
        // The guards are inside the loop, so each iteration restores both variables before the
        // next value is set.
        const EnvironmentGuard config("XDG_CONFIG_HOME", value);
        const EnvironmentGuard state("XDG_STATE_HOME", value);
        const std::string shown = value ? value : "(unset)";
        // Without usable XDG values, the folders fall back to $HOME/.config and
        // $HOME/.local/state.
        EXPECT_EQ(SettingsFilePath("led"), dir.Path() + "/.config/pixtrel/led.json") << shown;
        EXPECT_EQ(LogFilePath("led"), dir.Path() + "/.local/state/pixtrel/led.log") << shown;
    }
}

TEST(PathsTest, ExecutableBaseNameIsTheProgramFileName) {
    // The base name is that of the running test binary.
    EXPECT_EQ(ExecutableBaseName(), "settings_tests");
}

// EnsureParentFolder creates every folder above the file but not the file itself. It returns true
// when the folders already exist, and when the path has no folder part at all.
TEST(PathsTest, EnsureParentFolderCreatesEveryMissingLevel) {
    TempDir dir;
    EXPECT_TRUE(EnsureParentFolder(dir / "a/b/c/file.json"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_FALSE(PathExists(dir / "a/b/c/file.json"));
    EXPECT_TRUE(EnsureParentFolder(dir / "a/b/c/file.json"));  // already there
    EXPECT_TRUE(EnsureParentFolder("file-in-the-current-folder.json"));

    // A regular file in the way makes the call return false, whether it is the direct parent or a
    // level further up.
    WriteTextFile(dir / "plain", "x");
    EXPECT_FALSE(EnsureParentFolder(dir / "plain/file.json"));
    EXPECT_FALSE(EnsureParentFolder(dir / "plain/sub/file.json"));
}

// Uses getline-based splitting: text ending in the separator gives no empty last part, and empty
// text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

TEST(VersionTest, ExistingFileShowsTheBuildVersionWithTwoDigitParts) {
    // /proc/self/exe is the running test binary, so the version read is this build's.
    const std::string version = GetFileVersionString("/proc/self/exe");
    const std::vector<std::string> parts = Split(version, '.');
    const std::vector<std::string> expected = Split(PIXTREL_TEST_PROJECT_VERSION, '.');
    ASSERT_EQ(parts.size(), 4u) << version;
    ASSERT_EQ(expected.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Compared with stoi, so a zero-padded "05" matches "5".
        EXPECT_EQ(std::stoi(parts[i]), std::stoi(expected[i])) << version;
        if (i > 0) {
            // Every part after the first is at least two characters long.
            EXPECT_GE(parts[i].size(), 2u) << version;
        }
    }
}

TEST(VersionTest, MissingFileHasNoVersion) {
    TempDir dir;
    // A missing file gives an empty string instead of an error.
    EXPECT_EQ(GetFileVersionString(dir / "missing"), "");
}

}  // namespace
