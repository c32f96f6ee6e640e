// The log file, or its folder, moved away while the log has it open: the way Linux lets a
// user (or logrotate) take a live log aside. Windows refuses to rename an open file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogTestFixture.h"
#include "log/Log.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

TEST_F(LogTest, SelectingTheSameFileAgainDoesNotReopenIt) {
    ASSERT_EQ(Log().SetLogFile(file_), 0);
    Log().Print(LogLevel::kInfo, "first\n");
    fs::rename(file_, dir_ / "moved.log");  // the open stream follows the file
    EXPECT_EQ(Log().SetLogFile(file_), 0);
    Log().Print(LogLevel::kInfo, "second\n");
    Log().CloseLogFile();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(LogText((dir_ / "moved.log").string()), "first\nsecond\n");
}

// Sends what the process writes to stderr into a file while it exists.
class StderrCapture {
public:
    explicit StderrCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { Stop(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text() {
        Stop();
        return LogText(path_);
    }

private:
    void Stop() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    std::string path_;
    int saved_ = -1;
};

class LogFileLost : public LogTest, public ::testing::WithParamInterface<std::uint32_t> {};

// The folder of the log file turns into a regular file between two lines (a path whose parent
// is not a folder stops root, too): the file cannot be opened again after the rotation. That is
// said once, as an error in the log and on stderr, every later line tries again, and once the
// folder is back the file output resumes by itself.
TEST_P(LogFileLost, FileThatCannotBeReopenedAfterRotationIsReportedOnceAndRetried) {
    const fs::path folder = dir_ / "logs";
    fs::create_directory(folder);
    const std::string file = (folder / "pixtrel.log").string();
    Received received;
    Log().SetCallback(&Received::Listener, &received);
    ASSERT_EQ(Log().SetLogFile(file), 0);
    Log().SetMaxFileSize(100);
    Log().SetLogRotate(GetParam());
    StderrCapture errors((dir_ / "stderr.txt").string());

    Log().Print(LogLevel::kDebug, "first line\n");
    fs::rename(folder, dir_ / "moved");
    WriteTextFile(folder.string(), "a file where the folder was\n");
    // Built in place: GCC 12 wrongly reports the copy of a concatenated temporary as out of
    // bounds here.
    std::string longLine(121, 'x');
    longLine.back() = '\n';
    Log().Print(LogLevel::kDebug, "%s",
                longLine.c_str());  // over the limit: rotates, and the reopen fails
    Log().Print(LogLevel::kDebug, "third line\n");
    Log().Print(LogLevel::kDebug, "fourth line\n");

    fs::remove(folder);
    fs::create_directory(folder);
    Log().Print(LogLevel::kDebug, "fifth line\n");
    Log().Print(LogLevel::kDebug, "sixth line\n");
    Log().CloseLogFile();

    const std::string stopped =
        "Log file output stopped: cannot open " + file + ": Not a directory\n";
    const std::string resumed = "Log file output resumed: " + file + "\n";
    EXPECT_EQ(received.lines,
              (std::vector<std::string>{"first line\n", longLine, stopped, "third line\n",
                                        "fourth line\n", "fifth line\n", resumed, "sixth line\n"}));
    // The lines about the file stand out from the debug lines around them.
    using enum LogLevel;
    EXPECT_EQ(received.levels, (std::vector<LogLevel>{kDebug, kDebug, kError, kDebug, kDebug,
                                                      kDebug, kInfo, kDebug}));
    EXPECT_EQ(errors.Text(), stopped);
    EXPECT_EQ(LogText((dir_ / "moved" / "pixtrel.log").string()), "first line\n" + longLine);
    EXPECT_EQ(LogText(file), "fifth line\n" + resumed + "sixth line\n");
}

INSTANTIATE_TEST_SUITE_P(RotateCounts, LogFileLost, ::testing::Values(0u, 1u, 3u));

}  // namespace
