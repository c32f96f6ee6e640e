// A settings file that cannot be read is moved aside before the defaults take its place, so
// that no save overwrites what the user wrote.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "settings/UnreadableFile.h"
#include "support/ScratchMount.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

const char kGoodDocument[] = R"({"serialPort": {"baud": 9600}})";
const char kBackupDocument[] = R"({"serialPort": {"baud": 115200}})";

// 2026-03-14 15:09:26 local time.
std::time_t Moment(int second = 26) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 15;
    local.tm_min = 9;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

const char kCopySuffix[] = ".unreadable-20260314-150926";

// The first bytes of a file, without reading all of a huge one.
std::string Head(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(100, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
}

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UnreadableSettingsTest, FileThatFailsWithoutABackupIsMovedAside) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        bool kept;
        int status;
        const char* problemStart;
    } cases[] = {
        {"not json", [](const std::string& p) { WriteTextFile(p, "frmMain=1\n"); }, true,
         kLoadCannotOpen, "not valid JSON: Line 1, Column 1"},
        {"number beyond double",
         [](const std::string& p) { WriteTextFile(p, R"({"ws2812": {"ledCount": 1e400}})"); }, true,
         kLoadCannotOpen, "not valid JSON: Line 1, Column 25 '1e400' is not a number."},
        {"trailing comma before a comment",
         [](const std::string& p) {
             WriteTextFile(p, "{\"ws2812\": {\"manualControl\": [{\"r\": 1}, // gone\n]}}");
         },
         true, kLoadCannotOpen, "not valid JSON: Line 2, Column 1"},
        {"root is a list",
         [](const std::string& p) { WriteTextFile(p, R"([{"serialPort": {"baud": 9600}}])"); },
         true, kLoadCannotOpen, "holds no settings object"},
        {"root is a number", [](const std::string& p) { WriteTextFile(p, "42"); }, true,
         kLoadCannotOpen, "holds no settings object"},
        {"too large",
         [](const std::string& p) {
             WriteTextFile(p, kGoodDocument);
             ASSERT_EQ(::truncate(p.c_str(), off_t{1} << 40), 0);
         },
         true, kLoadCannotOpen, "larger than 16 MiB"},
        // Nothing that a save could lose.
        {"missing", [](const std::string&) {}, false, kLoadCannotOpen, ""},
        {"empty", [](const std::string& p) { WriteTextFile(p, ""); }, false, kLoadCannotOpen, ""},
        {"folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, false, kLoadCannotOpen,
         ""},
        {"good", [](const std::string& p) { WriteTextFile(p, kGoodDocument); }, false, kLoadOk, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "pixtrel.json";
        c.make(path);
        const std::string before = c.kept ? Head(path) : "";

        Settings settings = CustomSettings();
        const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, path, Moment());
        EXPECT_EQ(report.status, c.status);
        EXPECT_FALSE(report.MustNotSaveOver());
        if (c.status != kLoadOk) ExpectSameSettings(settings, CustomSettings());
        if (!c.kept) {
            EXPECT_FALSE(report.KeptAside());
            EXPECT_EQ(report.Message(path), "");
            continue;
        }
        EXPECT_EQ(report.problem.rfind(c.problemStart, 0), 0u) << report.problem;
        EXPECT_EQ(report.keptAs, path + kCopySuffix);
        EXPECT_FALSE(PathExists(path));
        EXPECT_EQ(Head(report.keptAs), before);
        EXPECT_EQ(report.Message(path), "Settings file " + path + " could not be used (" +
                                            report.problem + "); kept as " + path + kCopySuffix +
                                            ", using the defaults");

        // The next save starts a new file and leaves the copy alone.
        ASSERT_EQ(settings.Write(path), kSaveOk);
        EXPECT_EQ(Head(report.keptAs), before);
        EXPECT_FALSE(PathExists(path + ".bak"));
    }
}

TEST(UnreadableSettingsTest, BackupIsStillTheFallbackForAFileThatFails) {
    const struct {
        const char* name;
        const char* file;  // nullptr: a file too large to read
        bool kept;
    } cases[] = {
        {"bad file", "{oops", false},
        {"root not an object", "[]", false},
        {"too large", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "pixtrel.json";
        WriteTextFile(path, c.file != nullptr ? c.file : kGoodDocument);
        if (c.file == nullptr) {
            ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 40), 0);
        }
        WriteTextFile(path + ".bak", kBackupDocument);

        Settings settings;
        const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, path, Moment());
        EXPECT_EQ(report.status, kLoadFromBackup);
        EXPECT_EQ(settings.serialPort.baud, 115200);
        EXPECT_EQ(report.KeptAside(), c.kept);
        EXPECT_EQ(PathExists(path), !c.kept);
        if (c.kept) {
            EXPECT_EQ(fs::file_size(report.keptAs), std::uintmax_t{1} << 40);
            EXPECT_EQ(report.Message(path), "Settings file " + path +
                                                " could not be used (larger than 16 MiB, not "
                                                "read); kept as " +
                                                report.keptAs + ", using its backup");
        }
    }
}

TEST(UnreadableSettingsTest, NanOrInfinityCostsOnlyItsOwnField) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(path, R"({
        "serialPort": {"baud": NaN, "name": "ttyACM3", "openAtStartup": -Infinity},
        "audioVisualisation": {"gain": Infinity, "maxBrightness": 40}
    })");
    Settings settings;
    const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, path, Moment());
    EXPECT_EQ(report.status, kLoadOk);
    EXPECT_FALSE(report.KeptAside());
    EXPECT_EQ(settings.serialPort.baud, 2000000);
    EXPECT_EQ(settings.serialPort.name, "ttyACM3");
    EXPECT_TRUE(settings.serialPort.openAtStartup);
    EXPECT_EQ(settings.audioVisualisation.gain, 1.5f);
    EXPECT_EQ(settings.audioVisualisation.maxBrightness, 40u);
}

TEST(UnreadableSettingsTest, OnlyTheNewestCopiesAreKept) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(dir / "other.json.unreadable-20200101-000000", "not ours");
    // Four in one second, then one later: the last three remain.
    const int seconds[] = {26, 26, 26, 26, 27};
    for (const int second : seconds) {
        WriteTextFile(path, "{" + std::to_string(second));
        Settings settings;
        EXPECT_TRUE(ReadSettingsKeepingUnreadable(settings, path, Moment(second)).KeptAside());
    }
    const std::vector<std::string> expected = {
        "other.json.unreadable-20200101-000000",
        "pixtrel.json.unreadable-20260314-150926-3",
        "pixtrel.json.unreadable-20260314-150926-4",
        "pixtrel.json.unreadable-20260314-150927",
    };
    EXPECT_EQ(Names(dir.Path()), expected);
}

TEST(UnreadableSettingsTest, LinkedFileIsMovedAsideAtItsTarget) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "dotfiles").c_str(), 0700), 0);
    const std::string target = dir / "dotfiles/pixtrel.json";
    const std::string link = dir / "pixtrel.json";
    WriteTextFile(target, "{typo");
    ASSERT_EQ(::symlink("dotfiles/pixtrel.json", link.c_str()), 0);

    Settings settings;
    const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, link, Moment());
    EXPECT_EQ(report.keptAs, target + kCopySuffix);
    EXPECT_EQ(ReadTextFile(report.keptAs), "{typo");

    // The save goes through the (now dangling) link and makes the target anew.
    ASSERT_EQ(settings.Write(link), kSaveOk);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadTextFile(target), ReadTextFile(link));
    EXPECT_EQ(ReadTextFile(report.keptAs), "{typo");
}

TEST(UnreadableSettingsTest, TakenCopyNamesAreSkipped) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(path, "{typo");
    const std::string copy = path + kCopySuffix;
    ASSERT_EQ(::mkdir(copy.c_str(), 0700), 0);
    WriteTextFile(copy + "-2", "an earlier copy");
    ASSERT_EQ(::symlink("/nonexistent", (copy + "-3").c_str()), 0);
    Settings settings;
    const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, path, Moment());
    EXPECT_EQ(report.keptAs, copy + "-4");
    EXPECT_EQ(ReadTextFile(copy + "-2"), "an earlier copy");
}

// Where the file cannot be moved, the caller is told so that it does not save over it.
TEST(UnreadableSettingsTest, FileThatCannotBeMovedIsReported) {
    TempDir dir;
    const std::string folder = dir / "ro";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ScratchMount mount(folder, 1 << 20);
    if (!mount.Mounted()) GTEST_SKIP() << mount.Failure();
    const std::string path = folder + "/pixtrel.json";
    WriteTextFile(path, "{typo");
    ASSERT_TRUE(mount.MakeReadOnly());

    Settings settings = CustomSettings();
    const SettingsLoadReport report = ReadSettingsKeepingUnreadable(settings, path, Moment());
    EXPECT_FALSE(report.KeptAside());
    EXPECT_TRUE(report.MustNotSaveOver());
    EXPECT_EQ(report.keepFailure, std::strerror(EROFS));
    EXPECT_EQ(report.Message(path),
              "Settings file " + path +
                  " could not be used (not valid JSON: Line 1, Column 2 Missing '}' or object "
                  "member name); it cannot be kept aside (Read-only file system) and will not "
                  "be saved over");
    ExpectSameSettings(settings, CustomSettings());
    EXPECT_EQ(ReadTextFile(path), "{typo");
}

}  // namespace
