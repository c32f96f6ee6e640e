/*
 * Tests of the logger reached through the LogTest fixture's Log(), which starts as a fresh log
 * with no file, no size limit and no timestamps. Print formats printf-style text and hands each
 * line, with its level, to the listener set by SetCallback and to the file chosen by SetLogFile.
 * Most tests configure the log, print, and call CloseLogFile before reading the file back, since a
 * line can stay unflushed until then. The size tests count each line feed as two bytes, so a limit
 * is checked against those counts. The rotation tests check which numbered old files remain and
 * what each one holds.
 */
#include "log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogTestFixture.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// The listener gets exactly the formatted text, so no timestamp prefix is added by default, and
// the test folder stays empty because no file is opened until SetLogFile.
TEST_F(LogTest, StartsWithNoFileNoLimitAndNoTimestamps) {
    Received received;
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "WS2812: %s %d\n", "value", 42);
    ASSERT_EQ(received.lines.size(), 1u);
    EXPECT_EQ(received.lines[0], "WS2812: value 42\n");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(LogTest, FileAndListenerGetTheSameLine) {
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "Application started\n");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(file_), "Application started\n");
    ASSERT_EQ(received.lines.size(), 1u);
    EXPECT_EQ(received.lines[0], "Application started\n");
}

TEST_F(LogTest, TimestampPrefixIsTheTimeOfDayWithMilliseconds) {
    Received received;
    Log().SetTimestamps(true);
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "Application started\n");
    ASSERT_EQ(received.lines.size(), 1u);
    // The prefix is twelve characters of hours, minutes, seconds and milliseconds, then one space,
    // before the text.
    EXPECT_TRUE(std::regex_match(received.lines[0],
                                 std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d Application started\n)")))
        << received.lines[0];
}

TEST_F(LogTest, AClearedListenerGetsNothingMore) {
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "one\n");
    Log().SetCallback(nullptr, nullptr);
    Log().Print(LogLevel::kInfo, "two\n");
    Log().CloseLogFile();
    EXPECT_EQ(received.lines.size(), 1u);
    EXPECT_EQ(LogText(file_), "one\ntwo\n");
}

// The cut keeps no line feed that the text never had. With timestamps on, the 13-character prefix
// counts inside the 2046, so the second line keeps 2033 x's.
TEST_F(LogTest, OverLongLinesAreCutTo2046Characters) {
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    const std::string longText(5000, 'x');
    Log().Print(LogLevel::kInfo, "%s", longText.c_str());
    Log().SetTimestamps(true);
    Log().Print(LogLevel::kInfo, "%s", longText.c_str());
    Log().CloseLogFile();

    ASSERT_EQ(received.lines.size(), 2u);
    EXPECT_EQ(received.lines[0], std::string(2046, 'x'));
    EXPECT_EQ(received.lines[1].size(), 2046u);
    EXPECT_EQ(LogText(file_), received.lines[0] + received.lines[1]);
}

TEST_F(LogTest, TextWithoutLineFeedContinuesTheFileLine) {
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "Devices count = ");
    Log().Print(LogLevel::kInfo, "%u\n", 3u);
    // An empty print still reaches the listener as an empty line and adds nothing to the file.
    Log().Print(LogLevel::kInfo, "%s", "");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(file_), "Devices count = 3\n");
    EXPECT_EQ(received.lines, (std::vector<std::string>{"Devices count = ", "3\n", ""}));
}

TEST_F(LogTest, AFolderThatDoesNotExistIsRefusedButTheListenerStillHearsEverything) {
    Received received;
    Log().SetCallback(&Received::Listener, &received);
    const std::string missing = (dir_ / "no-such-folder" / "pixtrel.log").string();
    // A failed open returns -1 and forgets the name, which is why the same call succeeds once the
    // folder exists.
    EXPECT_EQ(Log().SetLogFile(missing), -1);
    Log().Print(LogLevel::kInfo, "still heard\n");
    EXPECT_EQ(received.lines.size(), 1u);

    // The name was cleared, so the same name is tried again once the folder exists.
    fs::create_directory(dir_ / "no-such-folder");
    EXPECT_EQ(Log().SetLogFile(missing), 0);
    Log().Print(LogLevel::kInfo, "now in the file\n");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(missing), "now in the file\n");
}

TEST_F(LogTest, SelectingAnEmptyNameStopsFileOutput) {
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().Print(LogLevel::kInfo, "kept\n");
    // An empty name is not an error: it returns 0 and drops file output, so the file keeps what it
    // had.
    EXPECT_EQ(Log().SetLogFile(""), 0);
    Log().Print(LogLevel::kInfo, "not kept\n");
    EXPECT_EQ(LogText(file_), "kept\n");
}

// Each line feed counts two bytes, as on the platforms that store CR LF, so "abcd\n" counts 6
// and "ab\n" 4: together exactly the limit of 10, which does not rotate yet.
TEST_F(LogTest, AFileExactlyAtTheLimitIsNotRotatedUntilTheNextLine) {
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetMaxFileSize(10);
    Log().Print(LogLevel::kInfo, "abcd\n");
    Log().Print(LogLevel::kInfo, "ab\n");
    EXPECT_FALSE(fs::exists(Numbered(1)));
    // "x" without a line feed counts one byte: 10 + 1 = 11 is over the limit. The line is written
    // first and the whole file then moves to suffix 1, which is why "x" ends up there.
    Log().Print(LogLevel::kInfo, "x");
    EXPECT_EQ(LogText(Numbered(1)), "abcd\nab\nx");
    // After the rotation the live file starts empty, so only this line is in it.
    Log().Print(LogLevel::kInfo, "next\n");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(file_), "next\n");
}

TEST_F(LogTest, NoLimitNeverRotates) {
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    // A limit of 0 means no limit: 1000 lines of about 38 bytes each pass 30000 without a single
    // rotation.
    Log().SetMaxFileSize(0);
    for (int i = 0; i < 1000; ++i)
        Log().Print(LogLevel::kInfo, "line %d of a log without a size limit\n", i);
    Log().CloseLogFile();
    EXPECT_FALSE(fs::exists(Numbered(1)));
    EXPECT_GT(fs::file_size(file_), 30000u);
}

struct RotationCase {
    unsigned rotateCount;
    int rotations;
    // Suffix 1 is the newest old file, and larger suffixes are older.
    std::vector<int> oldFilesPresent;  // suffixes expected beside the log, newest first
};

class LogRotation : public LogTest, public ::testing::WithParamInterface<RotationCase> {};

// Each line exceeds the 5-byte limit on its own, so every line ends in its own old file:
// "line k" lands in name.1 right after it was written and moves up one suffix per rotation.
TEST_P(LogRotation, KeepsTheNewestOldFilesInOrder) {
    const RotationCase& c = GetParam();
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetMaxFileSize(5);
    Log().SetLogRotate(c.rotateCount);
    // "line k\n" counts 8 bytes with its doubled line feed, which is over 5, so each print rotates
    // straight after it is written.
    for (int k = 1; k <= c.rotations; ++k) Log().Print(LogLevel::kInfo, "line %d\n", k);
    Log().CloseLogFile();

    // The last line was rotated away, so the reopened live file is empty.
    EXPECT_EQ(LogText(file_), "");
    for (int n = 1; n <= 7; ++n) {
        const bool expected = std::find(c.oldFilesPresent.begin(), c.oldFilesPresent.end(), n) !=
                              c.oldFilesPresent.end();
        ASSERT_EQ(fs::exists(Numbered(n)), expected) << "suffix " << n;
        if (expected) {
            EXPECT_EQ(LogText(Numbered(n)), "line " + std::to_string(c.rotations + 1 - n) + "\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, LogRotation,
                         ::testing::Values(RotationCase{0, 3, {}}, RotationCase{1, 3, {1}},
                                           RotationCase{3, 2, {1, 2}},
                                           RotationCase{3, 4, {1, 2, 3}},
                                           RotationCase{5, 6, {1, 2, 3, 4, 5}}));

TEST_F(LogTest, AnExistingFileOverTheLimitTakesOneMoreLineThenRotates) {
    // The 101 bytes already in the file count toward the limit. The next line is appended first,
    // and only then does the file rotate.
    std::ofstream(file_) << std::string(100, 'o') << '\n';
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetMaxFileSize(50);
    Log().Print(LogLevel::kInfo, "appended\n");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(Numbered(1)), std::string(100, 'o') + "\nappended\n");
    EXPECT_EQ(LogText(file_), "");
}

TEST_F(LogTest, AFailedRotationKeepsTheLiveLog) {
    // A non-empty folder in the way of name.1 makes the rename fail.
    fs::create_directories(Numbered(1) + "/blocker");
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetMaxFileSize(5);
    Log().Print(LogLevel::kInfo, "first line\n");
    Log().Print(LogLevel::kInfo, "second line\n");
    EXPECT_EQ(LogText(file_), "first line\nsecond line\n");

    // Once the way is clear, the next line rotates everything kept so far.
    fs::remove_all(Numbered(1));
    // The limit is still exceeded, so this line is appended and the whole file then moves to
    // suffix 1.
    Log().Print(LogLevel::kInfo, "third line\n");
    Log().CloseLogFile();
    EXPECT_EQ(LogText(Numbered(1)), "first line\nsecond line\nthird line\n");
    EXPECT_EQ(LogText(file_), "");
}

TEST_F(LogTest, AFileClosedOnPurposeIsNotReopenedByLaterLines) {
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().Print(LogLevel::kInfo, "kept\n");
    Log().CloseLogFile();
    // A file closed on purpose stays closed, unlike a file lost in a rotation, whose output
    // resumes by itself.
    Log().Print(LogLevel::kInfo, "not in the file\n");
    EXPECT_EQ(LogText(file_), "kept\n");
}

// Each file line must match the full shape, so two threads writing into one line would fail the
// match. nextLine checks that each thread's lines keep their order.
TEST_F(LogTest, LinesFromManyThreadsNeitherInterleaveNorGetLost) {
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetTimestamps(true);
    Log().SetCallback(&Received::Listener, &received);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                Log().Print(LogLevel::kInfo, "thread %d line %d %s\n", t, i, "payload");
        });
    }
    for (auto& thread : threads) thread.join();
    Log().CloseLogFile();

    EXPECT_EQ(received.lines.size(), static_cast<size_t>(kThreads * kLines));
    std::ifstream in(file_);
    std::vector<int> nextLine(kThreads, 0);
    const std::regex shape(R"(\d\d:\d\d:\d\d\.\d\d\d thread (\d) line (\d+) payload)");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
        const int t = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), nextLine[t]++) << "lines of one thread keep their order";
        ++count;
    }
    // 4 threads times 2000 lines gives 8000 lines, checked both in the file and at the listener.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogTest, DestroyingTheLogWritesAndClosesItsFileAndAFreshLogStartsWithout) {
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    Log().Print(LogLevel::kInfo, "last line\n");  // not flushed yet
    // emplace destroys the old logger, which writes its pending line and closes its file. The new
    // logger has no listener and no file, so nothing more is received or written.
    log_.emplace();
    Log().Print(LogLevel::kInfo, "to a fresh log\n");
    EXPECT_EQ(received.lines, std::vector<std::string>{"last line\n"});
    EXPECT_EQ(LogText(file_), "last line\n");
}

// The level travels beside the line: the listener gets it, the line's text and the file stay
// as they were without levels.
TEST_F(LogTest, EachLineReachesTheListenerWithItsLevelAndTheFileWithoutIt) {
    const struct {
        LogLevel level;
        const char* text;
    } cases[] = {
        {LogLevel::kError, "COM port open failed\n"},
        {LogLevel::kWarning, "WasapiCapture: Waiting for the device, retrying every 2000 ms\n"},
        {LogLevel::kInfo, "Application started\n"},
        {LogLevel::kDebug, "WasapiDevices: Enumeration finished\n"},
    };
    Received received;
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().SetCallback(&Received::Listener, &received);
    std::string expectedFile;
    for (const auto& c : cases) {
        // "%s" passes the text through unchanged, so any format characters in it cannot change
        // what is expected.
        Log().Print(c.level, "%s", c.text);
        expectedFile += c.text;
    }
    Log().CloseLogFile();

    ASSERT_EQ(received.lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(received.lines[i], cases[i].text);
        // The level goes only to the listener; the file holds the bare text.
        EXPECT_EQ(received.levels[i], cases[i].level) << cases[i].text;
    }
    EXPECT_EQ(LogText(file_), expectedFile);
}

TEST(LogLevelTest, AFilterShowsItsLevelAndTheMoreImportantOnes) {
    using enum LogLevel;
    // Ordered from most to least important, which is the order the expected lists follow.
    const LogLevel all[] = {kError, kWarning, kInfo, kDebug};
    const struct {
        LogLevel threshold;
        std::vector<LogLevel> shown;
    } cases[] = {
        {kError, {kError}},
        {kWarning, {kError, kWarning}},
        {kInfo, {kError, kWarning, kInfo}},
        {kDebug, {kError, kWarning, kInfo, kDebug}},
    };
    for (const auto& c : cases) {
        std::vector<LogLevel> shown;
        for (LogLevel level : all) {
            // A level is shown when it is at least as important as the threshold: a kWarning
            // threshold shows kError and kWarning, but not kInfo.
            if (LevelShown(level, c.threshold)) shown.push_back(level);
        }
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.threshold);
    }
}

}  // namespace
