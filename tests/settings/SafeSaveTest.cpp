// A save killed at any moment leaves a complete settings document behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

}  // namespace
