// A save killed at any moment leaves a complete settings document behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "SettingsTestSupport.h"
#include "settings/JsonFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

// Two documents of a long strip, large enough that writing one takes a while.
Settings FullStrip(Ws2812Color colour, const char* portName) {
    Settings settings = CustomSettings();
    settings.ws2812.ledCount = 300;
    settings.ws2812.manualControl.assign(300, colour);
    settings.serialPort.name = portName;
    return settings;
}

[[noreturn]] void SaveForever(const std::string& path, const std::string& first,
                              const std::string& second) {
    for (unsigned n = 0;; ++n) {
        SaveFileSafely(path, n % 2 == 0 ? first : second);
    }
}

TEST(SafeSaveCrashTest, KilledSaveAlwaysLeavesACompleteDocument) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    Json::Value documentA;
    Json::Value documentB;
    FullStrip({1, 2, 3}, "ttyUSB0").ToJson(documentA);
    FullStrip({200, 100, 50}, "ttyACM0").ToJson(documentB);
    const std::string textA = StyledJsonText(documentA);
    const std::string textB = StyledJsonText(documentB);
    ASSERT_EQ(SaveFileSafely(path, textA), 0);
    ASSERT_EQ(SaveFileSafely(path, textB), 0);

    // Kill moments spread over a few saves, however fast the disk is here.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SaveFileSafely(path, textA), 0);
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    const long longestDelay = std::clamp<long>(2 * saveTime, 300, 15000);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, longestDelay);
    SCOPED_TRACE("seed " + std::to_string(seed));

    // Compared as text: the parsed copy holds its numbers as signed integers.
    auto isOneOfTheDocuments = [&](const Json::Value& value) {
        const std::string text = StyledJsonText(value);
        return text == textA || text == textB;
    };
    int killedMidSave = 0;
    constexpr int kKills = 120;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(path, textA, textB);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
        if (PathExists(path + ".next") || PathExists(path + ".bak.tmp")) {
            ++killedMidSave;
        }

        Json::Value loaded;
        const int loadStatus = LoadJsonFileOrBackup(path, loaded);
        ASSERT_TRUE(loadStatus == kLoadOk || loadStatus == kLoadFromBackup)
            << "status " << loadStatus << " after kill " << kill;
        ASSERT_TRUE(isOneOfTheDocuments(loaded)) << "after kill " << kill;
        // Stronger still: neither name ever stands for a partial document.
        for (const std::string& name : {path, path + ".bak"}) {
            const std::string text = ReadTextFile(name);
            ASSERT_TRUE(text == textA || text == textB) << name << " after kill " << kill;
        }
    }
    RecordProperty("KilledMidSave", killedMidSave);
    RecordProperty("SaveMicroseconds", static_cast<int>(saveTime));

    // Whatever the last kill left behind, the next save works and cleans up.
    ASSERT_EQ(SaveFileSafely(path, textA), 0);
    EXPECT_EQ(ReadTextFile(path), textA);
    EXPECT_FALSE(PathExists(path + ".next"));
    EXPECT_FALSE(PathExists(path + ".bak.tmp"));
}

// Saves `text` `times` times once the parent closes `start`; the exit status counts failures.
[[noreturn]] void SaveWhenReleased(int start, const std::string& path, const std::string& text,
                                   int times) {
    char byte = 0;
    while (::read(start, &byte, 1) < 0 && errno == EINTR) {
    }
    int failures = 0;
    for (int n = 0; n < times; ++n) {
        if (SaveFileSafely(path, text) != kSaveOk) ++failures;
    }
    ::_exit(std::min(failures, 100));
}

// Two copies of the program (on two settings files that are links to one, or started before
// either could see the other) save at the same moment: neither save fails, and the file and
// its backup are each one complete document.
TEST(SafeSaveProcessesTest, TwoProgramsSavingAtOnceLeaveCompleteFiles) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    Json::Value documentA;
    Json::Value documentB;
    FullStrip({1, 2, 3}, "ttyUSB0").ToJson(documentA);
    FullStrip({200, 100, 50}, "ttyACM0").ToJson(documentB);
    const std::string texts[] = {StyledJsonText(documentA), StyledJsonText(documentB)};
    ASSERT_EQ(SaveFileSafely(path, texts[0]), 0);

    for (int round = 0; round < 20; ++round) {
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                ::close(start[1]);
                SaveWhenReleased(start[0], path, texts[i], 10);
            }
        }
        ::close(start[0]);
        ::close(start[1]);  // both start now
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves in round " << round;
        }
        for (const std::string& name : {path, path + ".bak"}) {
            const std::string text = ReadTextFile(name);
            ASSERT_TRUE(text == texts[0] || text == texts[1]) << name << " in round " << round;
        }
        EXPECT_FALSE(PathExists(path + ".next"));
        EXPECT_FALSE(PathExists(path + ".bak.tmp"));
    }
}

TEST(SafeSaveLinkTest, LinkedFileStaysALinkAndItsTargetIsSaved) {
    const struct {
        const char* name;
        const char* link;  // relative to the folder; a chain of two for "chain"
        bool dangling;
    } cases[] = {
        {"relative link", "dotfiles/pixtrel.json", false},
        {"absolute link", nullptr, false},
        {"link to a missing file", "dotfiles/pixtrel.json", true},
        {"chain of links", "second-link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::mkdir((dir / "dotfiles").c_str(), 0700), 0);
        const std::string target = dir / "dotfiles/pixtrel.json";
        const std::string link = dir / "pixtrel.json";
        if (!c.dangling) WriteTextFile(target, "[1]\n");
        const std::string pointsTo = c.link != nullptr ? c.link : target;
        ASSERT_EQ(::symlink(pointsTo.c_str(), link.c_str()), 0);
        if (pointsTo == "second-link") {
            ASSERT_EQ(::symlink("dotfiles/pixtrel.json", (dir / "second-link").c_str()), 0);
        }

        ASSERT_EQ(SaveFileSafely(link, "[2]\n"), 0);
        ASSERT_EQ(SaveFileSafely(link, "[3]\n"), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadTextFile(target), "[3]\n");
        EXPECT_EQ(ReadTextFile(target + ".bak"), "[2]\n");
        EXPECT_FALSE(PathExists(link + ".bak"));

        // The backup beside the target is the one read when the target fails.
        WriteTextFile(target, "{broken");
        Json::Value value;
        EXPECT_EQ(LoadJsonFileOrBackup(link, value), kLoadFromBackup);
    }
}

TEST(SafeSaveLinkTest, EndlessChainOfLinksFailsWithItsReason) {
    TempDir dir;
    const std::string path = dir / "pixtrel.json";
    ASSERT_EQ(::symlink("pixtrel.json", path.c_str()), 0);
    std::string failure;
    EXPECT_EQ(SaveFileSafely(path, "text", &failure), kSaveFailed);
    EXPECT_EQ(failure, std::string(std::strerror(ELOOP)) + " (following the link " + path + ")");
}

// A character device like /dev/zero, made in `folder`: mknod where this user may, else a FIFO,
// which the save must leave alone just the same.
std::string MakeDevice(const std::string& folder) {
    const std::string device = folder + "/zero";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
        EXPECT_EQ(::mkfifo(device.c_str(), 0666), 0) << std::strerror(errno);
    }
    return device;
}

// The names a save leaves beside the file it replaces.
void ExpectNoSaveLeftovers(const std::string& file) {
    for (const char* suffix : {".bak", ".next", ".bak.tmp"}) {
        EXPECT_FALSE(PathExists(file + suffix)) << file << suffix;
    }
}

// A link saved through ends at something that is not a settings file, or at a folder that is not
// there: the save fails with the reason, and the link and whatever it points at stay as they were.
TEST(SafeSaveLinkTest, LinkToWhatIsNoRegularFileIsLeftAlone) {
    const struct {
        const char* name;
        std::string (*make)(const std::string& folder);  // gives the link's target
        const char* reason;
    } cases[] = {
        {"a device", MakeDevice, "Not a regular file (replacing "},
        {"a folder",
         [](const std::string& folder) {
             EXPECT_EQ(::mkdir((folder + "/sub").c_str(), 0700), 0);
             return folder + "/sub";
         },
         "Not a regular file (replacing "},
        {"a file in a missing folder",
         [](const std::string& folder) { return folder + "/missing/deeper/pixtrel.json"; },
         "No such file or directory (finding the folder of the link's target "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = c.make(dir.Path());
        struct stat before {};
        const bool targetExists = ::lstat(target.c_str(), &before) == 0;
        const std::string link = dir / "pixtrel.json";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

        std::string failure;
        EXPECT_EQ(SaveFileSafely(link, "[1]\n", &failure), kSaveFailed);
        EXPECT_EQ(failure, c.reason + target + ")");

        EXPECT_EQ(std::filesystem::read_symlink(link), target);
        struct stat after {};
        if (targetExists) {
            ASSERT_EQ(::lstat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        } else {
            EXPECT_FALSE(PathExists(dir / "missing"));
        }
        ExpectNoSaveLeftovers(target);
        ExpectNoSaveLeftovers(link);
    }
}

// The same holds for a settings path that is itself no regular file.
TEST(SafeSaveLinkTest, PathThatIsADeviceIsLeftAlone) {
    TempDir dir;
    const std::string device = MakeDevice(dir.Path());
    struct stat before {};
    ASSERT_EQ(::lstat(device.c_str(), &before), 0);

    std::string failure;
    EXPECT_EQ(SaveFileSafely(device, "[1]\n", &failure), kSaveFailed);
    EXPECT_EQ(failure, "Not a regular file (replacing " + device + ")");
    struct stat after {};
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ExpectNoSaveLeftovers(device);
}

}  // namespace
