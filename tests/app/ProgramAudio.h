#pragma once

// The built program on a pseudo-terminal port with its own settings, state and runtime folders,
// and the frames it writes, decoded as the strip sees them.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ledout/Ws2812.h"
#include "settings/Settings.h"
#include "support/BuildPaths.h"
#include "support/PtyPair.h"
#include "support/TextFiles.h"
#include "support/Ws2812LineDecoder.h"

extern char** environ;

namespace {

// A private folder for the program's settings, state and runtime files.
class ProgramFolder {
public:
    ProgramFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pixtrel-vis-program.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ProgramFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;

    // The program's log file, when the settings send the log there.
    std::string Log() const { return ReadTextFile(path_ + "/state/pixtrel/pixtrel.log"); }
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The program, running with the settings it was given, until the test ends it with SIGTERM
// (the close sequence a logout runs).
class RunningProgram {
public:
    RunningProgram(const ProgramFolder& folder, const Settings& settings) {
        const std::string config = folder.Path() + "/config";
        std::filesystem::create_directories(config + "/pixtrel");
        if (settings.Write(config + "/pixtrel/pixtrel.json") != 0) return;
        const std::string runtime = folder.Path() + "/runtime";
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);

        const auto replaced = [](const std::string& variable) {
            for (const char* name :
                 {"QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_RUNTIME_DIR="})
                if (variable.rfind(name, 0) == 0) return true;
            return false;
        };
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!replaced(*variable)) variables.emplace_back(*variable);
        variables.push_back("QT_QPA_PLATFORM=offscreen");
        variables.push_back("XDG_CONFIG_HOME=" + config);
        variables.push_back("XDG_STATE_HOME=" + folder.Path() + "/state");
        variables.push_back("XDG_RUNTIME_DIR=" + runtime);
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);

        std::string binary = ProgramBinary();
        char* arguments[] = {binary.data(), nullptr};
        if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, arguments, environment.data()) !=
            0)
            pid_ = -1;
    }

    ~RunningProgram() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Sends SIGTERM and waits up to `timeoutMs` for the program to end; the time it took, or -1
    // when it did not end in time.
    long TerminateAndTime(int timeoutMs) {
        const auto sent = std::chrono::steady_clock::now();
        kill(pid_, SIGTERM);
        int status = 0;
        for (;;) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) break;
            const auto waited = std::chrono::steady_clock::now() - sent;
            if (waited > std::chrono::milliseconds(timeoutMs)) return -1;
            usleep(2000);
        }
        pid_ = -1;
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - sent)
                                     .count());
    }
    bool Running() const {
        int status = 0;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }

private:
    pid_t pid_ = -1;
};

// Reads the line until the newest whole frame satisfies `wanted` or the time is up; returns
// that newest frame (empty when none came).
Ws2812Frame ReadUntil(const PtyPair& adapter, std::size_t leds,
                      const std::function<bool(const Ws2812Frame&)>& wanted, int timeoutMs) {
    const std::size_t frameBytes = leds * kWs2812BytesPerLed;
    std::vector<std::uint8_t> bytes;
    Ws2812Frame newest;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waitFor{adapter.Master(), POLLIN, 0};
        if (poll(&waitFor, 1, 50) <= 0) continue;
        std::uint8_t chunk[65536];
        const ssize_t got = read(adapter.Master(), chunk, sizeof chunk);
        if (got <= 0) continue;
        bytes.insert(bytes.end(), chunk, chunk + got);
        const std::size_t whole = bytes.size() / frameBytes * frameBytes;
        if (whole == 0) continue;
        const std::vector<std::uint8_t> last(
            bytes.begin() + static_cast<std::ptrdiff_t>(whole - frameBytes),
            bytes.begin() + static_cast<std::ptrdiff_t>(whole));
        const Ws2812DecodeResult decoded = DecodeWs2812Line(last);
        EXPECT_EQ("", decoded.error);
        newest = decoded.leds;
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
        if (wanted(newest)) break;
    }
    return newest;
}

Settings ProgramSettings(const PtyPair& adapter, unsigned ledCount) {
    Settings settings;
    settings.serialPort.name = adapter.SlavePath();
    settings.serialPort.openAtStartup = true;
    settings.ws2812.ledCount = ledCount;
    settings.ws2812.turnOffOnClose = false;
    return settings;
}

// The VU meter started at start-up, one bar at full brightness that follows the level at once
// on a -40 dB scale: a -20 dB tone lights half of it.
Settings VuMeterProgramSettings(const PtyPair& adapter, unsigned ledCount) {
    Settings settings = ProgramSettings(adapter, ledCount);
    AudioVisualisationConf& conf = settings.audioVisualisation;
    conf.autoStart = true;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -40;
    conf.peakDetect = false;
    conf.stereoSeparate = false;
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;
    return settings;
}

}  // namespace
