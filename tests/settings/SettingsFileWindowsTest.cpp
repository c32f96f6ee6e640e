// The settings file on Windows: beside the executable, saved with ReplaceFile.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "settings/JsonFile.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// A portable program: the files are named after the executable and lie in its folder, here
// the folder of this test program.
TEST(WindowsSettingsPaths, FilesLieBesideTheExecutableNamedAfterIt) {
    // The test binary is named settings_tests, so the base name follows it.
    EXPECT_EQ(ExecutableBaseName(), "settings_tests");
    // The argument sets the file's stem; both files share one folder.
    const fs::path settings = SettingsFilePath("pixtrel");
    const fs::path log = LogFilePath("pixtrel");
    EXPECT_EQ(settings.filename(), "pixtrel.json");
    EXPECT_EQ(log.filename(), "pixtrel.log");
    EXPECT_TRUE(settings.is_absolute()) << settings;
    EXPECT_EQ(settings.parent_path(), log.parent_path());
    // The folder must be the one holding the running executable.
    EXPECT_TRUE(fs::exists(settings.parent_path() / "settings_tests.exe")) << settings;
}

// Every path below `folder` with the content of each file ("<folder>" for a folder).
std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
    // Keyed by path string, so two snapshots compare equal only if the same entries exist with the
    // same contents.
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        snapshot[entry.path().string()] =
            entry.is_directory() ? "<folder>" : ReadTextFile(entry.path().string());
    }
    return snapshot;
}

// A save writes the ".next" file, moves the current file to ".bak" and puts the new text in place;
// a stale ".next" is overwritten and does not remain.
TEST(WindowsSafeSave, LeftOverNextFileOfAnInterruptedSaveIsReplaced) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(path, "current");
    WriteTextFile(path + ".bak", "older");
    WriteTextFile(path + ".next", "half a docu");
    ASSERT_EQ(SaveFileSafely(path, "new"), kSaveOk);
    EXPECT_EQ(ReadTextFile(path), "new");
    // The previous document becomes the backup and the older backup is dropped.
    EXPECT_EQ(ReadTextFile(path + ".bak"), "current");
    EXPECT_FALSE(PathExists(path + ".next"));
}

TEST(WindowsSafeSave, FailedSaveLeavesFileAndBackupAsTheyWere) {
    const struct {
        const char* name;
        const char* fileName;
        std::function<void(const std::string&)> obstruct;
    } cases[] = {
        {"folder is a regular file", "blocker/pixtrel.json", nullptr},
        {"next is a folder", "pixtrel.json",
         [](const std::string& p) { fs::create_directory(p + ".next"); }},
        {"backup is a folder", "pixtrel.json",
         [](const std::string& p) {
             fs::remove(p + ".bak");
             fs::create_directory(p + ".bak");
             // A non-empty folder cannot be removed or replaced by a file, so the backup step
             // fails.
             WriteTextFile(p + ".bak/keep", "x");
         }},
        {"file is a folder", "pixtrel.json",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             WriteTextFile(p + "/keep", "x");
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Written in every case, so each snapshot also covers it.
        WriteTextFile(dir / "blocker", "a regular file");
        const std::string path = dir / c.fileName;
        if (c.obstruct) {
            WriteTextFile(path, "current");
            WriteTextFile(path + ".bak", "previous");
            c.obstruct(path);
        }
        // Taken after the obstruction, so the save must leave everything exactly as found, folders
        // and their contents included.
        const auto before = FolderSnapshot(dir.Path());

        std::string failure;
        EXPECT_EQ(SaveFileSafely(path, "new document", &failure), kSaveFailed) << c.name;
        // The failure text carries the affected file in parentheses after the error.
        EXPECT_NE(failure.find(" ("), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(FolderSnapshot(dir.Path()), before) << c.name;
    }
}

// The reason names the error, in the C runtime's words, and the file it happened on.
TEST(WindowsSafeSave, FailedSaveSaysWhyAndWhere) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    // A folder at the ".next" path makes writing that file fail.
    fs::create_directory(path + ".next");
    std::string failure;
    // Write returns kSaveFailed and fills the failure text.
    EXPECT_EQ(Settings().Write(path, &failure), kSaveFailed);
    EXPECT_EQ(failure, "Permission denied (writing " + path + ".next)");
}

}  // namespace
