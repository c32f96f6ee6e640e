// On Windows the log is a text-mode file: each line feed is stored as CR LF, which is what the
// size limit has always counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "log/Log.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

TEST(WindowsLogFile, LinesEndInCrLfAndTheLimitCountsTheBytesOnTheDisk) {
    TempDir dir;
    const std::string file = dir / "pixtrel.log";
    std::optional<Logger> log{std::in_place};
    ASSERT_EQ(log->SetLogFile(file), 0);
    log->SetFlush(true);
    log->SetMaxFileSize(10);
    log->SetLogRotate(2);

    log->Print(LogLevel::kInfo, "abcd\n");
    log->Print(LogLevel::kInfo, "ab\n");
    EXPECT_EQ(ReadTextFile(file), "abcd\r\nab\r\n");
    EXPECT_EQ(std::filesystem::file_size(file), 10u);
    EXPECT_FALSE(PathExists(file + ".1"));

    // Over the limit rotates; from the third rotation on, each replaces the oldest copy.
    log->Print(LogLevel::kInfo, "x\n");
    EXPECT_EQ(ReadTextFile(file + ".1"), "abcd\r\nab\r\nx\r\n");
    log->Print(LogLevel::kInfo, "0123456789\n");
    log->Print(LogLevel::kInfo, "9876543210\n");
    EXPECT_EQ(ReadTextFile(file + ".1"), "9876543210\r\n");
    EXPECT_EQ(ReadTextFile(file + ".2"), "0123456789\r\n");
    EXPECT_FALSE(PathExists(file + ".3"));
    log->Print(LogLevel::kInfo, "last\n");
    log.reset();  // closes the file
    EXPECT_EQ(ReadTextFile(file), "last\r\n");
}

}  // namespace
