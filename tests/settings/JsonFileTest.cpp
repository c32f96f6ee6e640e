// Loading the settings file with its backup, and the results of saving it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "SettingsTestSupport.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// The two documents differ only in the baud, so the baud read back shows which of them a load
// took: 9600 for the file, 115200 for the backup.
const char kGoodDocument[] = R"({"serialPort": {"baud": 9600}})";
const char kBackupDocument[] = R"({"serialPort": {"baud": 115200}})";

// Each case prepares its own file under the case's name, then checks LoadJsonFile's status. It
// also checks that every failing status leaves the output value null instead of keeping what it
// held before.
TEST(LoadJsonFileTest, StatusTellsWhatWentWrong) {
    TempDir dir;
    // One hundred thousand nested arrays. Unlike the syntax errors below, which give kLoadNotJson,
    // this input is expected to report kLoadException.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    // make prepares the path and may leave nothing there; status is what LoadJsonFile must return
    // for the result.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        int status;
    } cases[] = {
        {"missing", [](const std::string&) {}, kLoadCannotOpen},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         kLoadCannotOpen},
        {"empty", [](const std::string& p) { WriteTextFile(p, ""); }, kLoadEmpty},
        {"not json", [](const std::string& p) { WriteTextFile(p, "frmMain=1\n"); }, kLoadNotJson},
        {"cut short", [](const std::string& p) { WriteTextFile(p, "{\"frmMain\": {"); },
         kLoadNotJson},
        {"number beyond double", [](const std::string& p) { WriteTextFile(p, "[1e400]"); },
         kLoadNotJson},
        {"blank", [](const std::string& p) { WriteTextFile(p, " \n\t"); }, kLoadNotJson},
        {"nested too deep", [&deep](const std::string& p) { WriteTextFile(p, deep); },
         kLoadException},
        {"good", [](const std::string& p) { WriteTextFile(p, kGoodDocument); }, kLoadOk},
        {"comments",
         [](const std::string& p) {
             // Line comments and block comments are both accepted. The check of serialPort.baud
             // after the loop shows that the comments hid no member.
             WriteTextFile(p, "// settings\n{ /* port */ \"serialPort\": {\"baud\": 9600}}\n");
         },
         kLoadOk},
        {"byte order mark",
         [](const std::string& p) { WriteTextFile(p, "\xEF\xBB\xBF" + std::string("{}")); },
         kLoadOk},
        {"bare NaN and infinities",
         [](const std::string& p) {
             // Bare NaN, Infinity and -Infinity are accepted as numbers. Their values are checked
             // after the loop.
             WriteTextFile(p, R"({"a": NaN, "b": -Infinity, "c": [Infinity]})");
         },
         kLoadOk},
        // The reader takes a comma before a closing bracket, except before a comment in a list.
        {"trailing comma", [](const std::string& p) { WriteTextFile(p, R"({"a": [1, 2,],})"); },
         kLoadOk},
        {"trailing comma before a comment",
         [](const std::string& p) { WriteTextFile(p, "{\"a\": [1, // gone\n]}"); }, kLoadNotJson},
        {"crlf and nul in text",
         [](const std::string& p) {
             WriteTextFile(p, std::string("{\"a\":\r\n\"x\\u0000y\"}\r\n"));
         },
         kLoadOk},
    };
    // The files stay in dir after the loop, so the checks below reload some of them by their case
    // names.
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        c.make(path);
        // A non-null starting value: a failed load that left value alone would fail the isNull
        // check.
        Json::Value value = "left over";
        EXPECT_EQ(LoadJsonFile(path, value), c.status) << c.name;
        // Successful loads are not checked here; the contents of selected ones are checked after
        // the loop.
        if (c.status != kLoadOk) {
            EXPECT_TRUE(value.isNull()) << c.name;
        }
    }
    // One value is reused for three loads, and each successful load replaces what the previous one
    // put there.
    Json::Value value;
    ASSERT_EQ(LoadJsonFile(dir / "bare NaN and infinities", value), kLoadOk);
    EXPECT_TRUE(std::isnan(value["a"].asDouble()));
    EXPECT_EQ(value["b"].asDouble(), -std::numeric_limits<double>::infinity());
    ASSERT_EQ(LoadJsonFile(dir / "comments", value), kLoadOk);
    EXPECT_EQ(value["serialPort"]["baud"].asInt(), 9600);
    ASSERT_EQ(LoadJsonFile(dir / "crlf and nul in text", value), kLoadOk);
    EXPECT_EQ(value["a"].asString(), std::string("x\0y", 3));
}

// With a problem pointer, LoadJsonFile writes a message. It is "not valid JSON: " followed by the
// reader's location and error, or "empty", or "cannot be opened: " followed by the system's error
// text. On success the message is cleared, as the last check shows.
TEST(LoadJsonFileTest, ProblemSaysWhatWasWrong) {
    TempDir dir;
    WriteTextFile(dir / "typo", "{\n  \"a\": 1\n  \"b\": 2\n}\n");
    WriteTextFile(dir / "empty", "");
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"typo", "not valid JSON: Line 3, Column 3 Missing ',' or '}' in object declaration"},
        {"empty", "empty"},
        {"missing", "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        Json::Value value;
        std::string problem = "left over";
        // Only the message is compared here; the status was covered by the test above.
        LoadJsonFile(dir / c.name, value, &problem);
        EXPECT_EQ(problem, c.expected) << c.name;
    }
    WriteTextFile(dir / "good", kGoodDocument);
    Json::Value value;
    std::string problem = "left over";
    EXPECT_EQ(LoadJsonFile(dir / "good", value, &problem), kLoadOk);
    EXPECT_EQ(problem, "");
}

// The backup is path + ".bak". A file that loads gives kLoadOk whatever the backup holds. A
// failing file with a loadable backup gives kLoadFromBackup. When both fail, the status is the
// backup's failure: for example, "{" with an empty backup gives kLoadEmpty, and "{" with no backup
// gives kLoadCannotOpen.
TEST(LoadJsonFileOrBackupTest, BackupIsReadWhenTheFileFails) {
    const struct {
        const char* name;
        const char* file;    // nullptr: no file
        const char* backup;  // nullptr: no backup
        int status;
        // 2000000 is the baud a default-constructed Settings keeps when neither document loads.
        int baud;  // what Settings::Read leaves in serialPort.baud
    } cases[] = {
        {"no file, no backup", nullptr, nullptr, kLoadCannotOpen, 2000000},
        {"empty file, no backup", "", nullptr, kLoadCannotOpen, 2000000},
        {"bad file, no backup", "{", nullptr, kLoadCannotOpen, 2000000},
        {"good file", kGoodDocument, kBackupDocument, kLoadOk, 9600},
        {"good file, bad backup", kGoodDocument, "{", kLoadOk, 9600},
        {"bad file, good backup", "{oops", kBackupDocument, kLoadFromBackup, 115200},
        {"empty file, good backup", "", kBackupDocument, kLoadFromBackup, 115200},
        {"no file, good backup", nullptr, kBackupDocument, kLoadFromBackup, 115200},
        {"bad file, bad backup", "{", "not json", kLoadNotJson, 2000000},
        {"bad file, empty backup", "{", "", kLoadEmpty, 2000000},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so a .bak written by one case cannot be read by the next.
        TempDir dir;
        const std::string path = dir / "pixtrel.json";
        if (c.file) WriteTextFile(path, c.file);
        if (c.backup) WriteTextFile(path + ".bak", c.backup);

        Json::Value value;
        EXPECT_EQ(LoadJsonFileOrBackup(path, value), c.status) << c.name;

        // Settings::Read must return the same status as LoadJsonFileOrBackup for the same files,
        // and take the baud from whichever document loaded.
        Settings settings;
        EXPECT_EQ(settings.Read(path), c.status) << c.name;
        EXPECT_EQ(settings.serialPort.baud, c.baud) << c.name;
    }
}

// The file has no closing braces and there is no backup, so Read reports kLoadCannotOpen. Every
// field then keeps its custom value instead of being reset to defaults.
TEST(SettingsReadTest, FailedLoadLeavesTheRecordUntouched) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    WriteTextFile(path, "{\"ws2812\": {\"ledCount\": 1025");
    Settings settings = CustomSettings();
    EXPECT_EQ(settings.Read(path), kLoadCannotOpen);
    ExpectSameSettings(settings, CustomSettings());

    // Only keys that are present are applied. ledCount 2 also resizes manualControl to 2, while
    // the absent serialPort.baud keeps its earlier value.
    WriteTextFile(path, R"({"ws2812": {"ledCount": 2}})");
    EXPECT_EQ(settings.Read(path), kLoadOk);
    EXPECT_EQ(settings.ws2812.ledCount, 2u);
    EXPECT_EQ(settings.ws2812.manualControl.size(), 2u);
    EXPECT_EQ(settings.serialPort.baud, CustomSettings().serialPort.baud);
}

// SaveFileSafely creates the missing folders and returns 0 on success. The first save has no
// earlier file to back up. Each later save moves the previous content to .bak, and the temporary
// .next and .bak.tmp names are gone afterwards.
TEST(SaveFileSafelyTest, FirstSaveMakesNoBackupLaterSavesKeepThePreviousFile) {
    TempDir dir;
    const std::string path = dir / "config/pixtrel/pixtrel.json";  // folders missing

    ASSERT_EQ(SaveFileSafely(path, "first\n"), 0);
    EXPECT_EQ(ReadTextFile(path), "first\n");
    EXPECT_FALSE(PathExists(path + ".bak"));
    EXPECT_FALSE(PathExists(path + ".next"));

    ASSERT_EQ(SaveFileSafely(path, "second\n"), 0);
    EXPECT_EQ(ReadTextFile(path), "second\n");
    EXPECT_EQ(ReadTextFile(path + ".bak"), "first\n");

    // Empty text still leaves an existing, empty file, and "second\n" becomes the backup.
    ASSERT_EQ(SaveFileSafely(path, ""), 0);
    EXPECT_EQ(ReadTextFile(path), "");
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ReadTextFile(path + ".bak"), "second\n");
    EXPECT_FALSE(PathExists(path + ".next"));
    EXPECT_FALSE(PathExists(path + ".bak.tmp"));
}

TEST(SettingsWriteFileTest, WriteThenReadGivesTheSameSettings) {
    TempDir dir;
    const std::string path = dir / "pixtrel/pixtrel.json";
    Settings settings = CustomSettings();
    ASSERT_EQ(settings.Write(path), 0);
    // Write puts exactly DocumentText's text in the file, and on a first save it makes no backup.
    EXPECT_EQ(ReadTextFile(path), DocumentText(settings));
    EXPECT_FALSE(PathExists(path + ".bak"));

    Settings readBack;
    ASSERT_EQ(readBack.Read(path, nullptr, kFullHdScreen), kLoadOk);
    ExpectSameSettings(readBack, settings);

    // The second save keeps the first document as the backup, which a broken file falls back to.
    settings.serialPort.baud = 57600;
    ASSERT_EQ(settings.Write(path), 0);
    // Broken text is written over the second save, so Read must fall back to the backup. The
    // backup holds the first document, not the 57600 one.
    WriteTextFile(path, "{\"frmMain\": ");
    Settings fromBackup;
    ASSERT_EQ(fromBackup.Read(path, nullptr, kFullHdScreen), kLoadFromBackup);
    ExpectSameSettings(fromBackup, CustomSettings());

    // The next save replaces the broken file and moves it to the backup.
    ASSERT_EQ(fromBackup.Write(path), 0);
    // Write moves whatever the file held into .bak, even text that does not parse.
    EXPECT_EQ(ReadTextFile(path + ".bak"), "{\"frmMain\": ");
    EXPECT_EQ(fromBackup.Read(path), kLoadOk);
}

// "blocker" is a regular file, so nothing can be created below it, and Write returns 1.
TEST(SettingsWriteFileTest, FailedWriteReportsOne) {
    TempDir dir;
    WriteTextFile(dir / "blocker", "x");
    EXPECT_EQ(Settings().Write(dir / "blocker/pixtrel.json"), 1);
}

}  // namespace
