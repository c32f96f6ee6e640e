// Loading and saving the settings file where POSIX file systems differ from Windows: FIFOs,
// sparse files, folder modes, the hard-link backup step, errno texts and mounts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "SettingsTestSupport.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "support/ScratchMount.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// A FIFO in place of the settings file must not block the start of the program.
TEST(LoadJsonFileTest, FifoIsNotOpened) {
    TempDir dir;
    const std::string path = dir / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Json::Value value = "left over";
    EXPECT_EQ(LoadJsonFile(path, value), kLoadCannotOpen);
    EXPECT_TRUE(value.isNull());
}

// The size is checked before the first byte is read: a sparse file of a terabyte would take
// hours to read and more memory than there is.
TEST(LoadJsonFileTest, FileAboveTheSizeLimitIsNotRead) {
    TempDir dir;
    const std::string huge = dir / "huge.json";
    const std::string limit = dir / "limit.json";
    WriteTextFile(huge, "{}");
    ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 40), 0) << std::strerror(errno);
    std::string atLimit = "{\"a\": \"";
    // Appended in place: GCC 12 wrongly reports the copy of a concatenated temporary as out of
    // bounds here.
    atLimit.append(kMaxSettingsFileSize - atLimit.size() - 2, 'x');
    atLimit += "\"}";
    ASSERT_EQ(atLimit.size(), kMaxSettingsFileSize);
    WriteTextFile(limit, atLimit);

    Json::Value value = "left over";
    std::string problem;
    EXPECT_EQ(LoadJsonFile(huge, value, &problem), kLoadTooLarge);
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(problem, "larger than 16 MiB, not read");
    EXPECT_EQ(LoadJsonFile(limit, value), kLoadOk);
    ASSERT_EQ(::truncate(limit.c_str(), static_cast<off_t>(kMaxSettingsFileSize) + 1), 0);
    EXPECT_EQ(LoadJsonFile(limit, value), kLoadTooLarge);
}

TEST(SaveFileSafelyTest, LeftOversOfAnInterruptedSaveDoNotStopTheNextOne) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(path, "current");
    WriteTextFile(path + ".next", "half a docu");
    WriteTextFile(path + ".bak.tmp", "stale");
    ASSERT_EQ(SaveFileSafely(path, "new"), 0);
    EXPECT_EQ(ReadTextFile(path), "new");
    EXPECT_EQ(ReadTextFile(path + ".bak"), "current");
    EXPECT_FALSE(PathExists(path + ".next"));
    EXPECT_FALSE(PathExists(path + ".bak.tmp"));
}

// Every path below `folder` with the content of each file ("<folder>" for a folder).
std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        snapshot[entry.path().string()] =
            entry.is_directory() ? "<folder>" : ReadTextFile(entry.path().string());
    }
    return snapshot;
}

TEST(SaveFileSafelyTest, FailedSaveLeavesFileAndBackupAsTheyWere) {
    // The tests run as root, so permissions cannot make a step fail; a folder or a regular file
    // standing where a file or a folder is needed does.
    const struct {
        const char* name;
        const char* fileName;
        std::function<void(const std::string&)> obstruct;
    } cases[] = {
        {"folder is a regular file", "blocker/pixtrel.json", nullptr},
        {"next is a folder", "pixtrel.json",
         [](const std::string& p) { ::mkdir((p + ".next").c_str(), 0700); }},
        {"backup link name is a folder", "pixtrel.json",
         [](const std::string& p) {
             ::mkdir((p + ".bak.tmp").c_str(), 0700);
             WriteTextFile(p + ".bak.tmp/keep", "x");
         }},
        {"backup is a folder", "pixtrel.json",
         [](const std::string& p) {
             ::unlink((p + ".bak").c_str());
             ::mkdir((p + ".bak").c_str(), 0700);
             WriteTextFile(p + ".bak/keep", "x");
         }},
        {"file is a folder", "pixtrel.json",
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkdir(p.c_str(), 0700);
             WriteTextFile(p + "/keep", "x");
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteTextFile(dir / "blocker", "a regular file");
        const std::string path = dir / c.fileName;
        if (c.obstruct) {
            WriteTextFile(path, "current");
            WriteTextFile(path + ".bak", "previous");
            c.obstruct(path);
        }
        const auto before = FolderSnapshot(dir.Path());

        EXPECT_EQ(SaveFileSafely(path, "new document"), 1) << c.name;
        EXPECT_EQ(FolderSnapshot(dir.Path()), before) << c.name;
    }
}

// The reason names the error and the file it happened on, for the log and the terminal.
TEST(SaveFileSafelyTest, FailedSaveSaysWhyAndWhere) {
    TempDir dir;
    WriteTextFile(dir / "blocker", "a regular file");
    const std::string inBlocker = dir / "blocker/pixtrel.json";
    const std::string path = dir / "pixtrel.json";
    ::mkdir((path + ".next").c_str(), 0700);
    std::string failure;
    EXPECT_EQ(SaveFileSafely(inBlocker, "text", &failure), kSaveFailed);
    EXPECT_EQ(failure, "Not a directory (creating the folder of " + inBlocker + ")");
    EXPECT_EQ(Settings().Write(path, &failure), kSaveFailed);
    EXPECT_EQ(failure, "Is a directory (writing " + path + ".next)");
}

// A full disk and a read-only folder, which only a mount can give root: reported, and the
// file and its backup stay as they were.
TEST(SaveFileSafelyTest, FullDiskAndReadOnlyFolderLeaveTheOldFiles) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "read-only folder");
        TempDir dir;
        const std::string folder = dir / "mnt";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ScratchMount mount(folder, 64 * 1024);
        if (!mount.Mounted()) GTEST_SKIP() << mount.Failure();
        const std::string path = folder + "/pixtrel.json";
        ASSERT_EQ(SaveFileSafely(path, "[1]\n"), kSaveOk);
        ASSERT_EQ(SaveFileSafely(path, "[2]\n"), kSaveOk);
        if (full) {
            // Room for less than the new text.
            const std::string filler = folder + "/filler";
            std::ofstream fill(filler, std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        } else {
            ASSERT_TRUE(mount.MakeReadOnly());
        }
        // Built in place: GCC 12 wrongly reports the copy of a concatenated temporary as out of
        // bounds here.
        std::string large(32 * 1024, ' ');
        large += "[3]\n";
        std::string failure;
        EXPECT_EQ(SaveFileSafely(path, large, &failure), kSaveFailed);
        EXPECT_EQ(failure, std::string(full ? "No space left on device" : "Read-only file system") +
                               " (writing " + path + ".next)");
        EXPECT_EQ(ReadTextFile(path), "[2]\n");
        EXPECT_EQ(ReadTextFile(path + ".bak"), "[1]\n");
        EXPECT_FALSE(PathExists(path + ".next"));
    }
}

}  // namespace
