// The built program on real parts: a private PulseAudio server plays a tone into its default
// sink, the program starts one audio page by itself at start-up, and its frames arrive on a
// pseudo-terminal standing in for the serial adapter.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "support/FrameText.h"
#include "support/PtyPair.h"
#include "support/PulseTestServer.h"
#include "support/SineSignal.h"
#include "support/Ws2812LineDecoder.h"
#include "visualisation/GradientBar.h"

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

class ProgramAudioTest : public ::testing::Test {
protected:
    void SetUp() override { PIXTREL_SHARED_PULSE_OR_SKIP(); }

    ProgramFolder folder_;
    PtyPair adapter_;
};

TEST_F(ProgramAudioTest, VuMeterStartedAtStartUpShowsTheToneLevel) {
    Settings settings = ProgramSettings(adapter_, 20);
    AudioVisualisationConf& conf = settings.audioVisualisation;
    conf.autoStart = true;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -40;
    conf.peakDetect = false;
    conf.stereoSeparate = false;
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;

    // RMS 0.1 on both channels: -20 dB, half of a -40 dB scale.
    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, 0.1414214f, 0.1414214f, 48000),
                    48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());

    // One bar over 20 LEDs: half of it lit, green at the bottom.
    const std::string expected = "0123456789..........";
    const Ws2812Frame frame = ReadUntil(
        adapter_, 20, [&](const Ws2812Frame& f) { return FrameText(f, 20) == expected; }, 20000);
    EXPECT_TRUE(tone.Playing());
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(expected, FrameText(frame, 20));
}

// With a power budget the bar leaves dimmed: every channel of the page's frame times one factor,
// (supply - idle current) / (what the channels ask), rounded down.
TEST_F(ProgramAudioTest, VuMeterWithAPowerBudgetSendsItsBarScaledToTheSupply) {
    Settings settings = ProgramSettings(adapter_, 20);
    AudioVisualisationConf& conf = settings.audioVisualisation;
    conf.autoStart = true;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -40;
    conf.peakDetect = false;
    conf.stereoSeparate = false;
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;
    settings.ws2812.powerLimitEnabled = true;
    settings.ws2812.supplyMilliamps = 100;
    settings.ws2812.milliampsPerChannel = 20;
    settings.ws2812.idleMilliampsPerLed = 1;

    // The page's frame: half of the bar lit, as without a budget.
    Ws2812Frame asked(20);
    for (std::uint32_t position = 0; position < 10; ++position)
        asked[position] = BarGradientColor(position, 20);
    std::uint64_t channelSum = 0;
    for (const Ws2812Color& c : asked) channelSum += c.r + c.g + c.b;
    // In 1/255 mA: the supply less 20 dark LEDs, over the channels' draw.
    const std::uint64_t room = 255 * (100 - 20);
    const std::uint64_t draw = channelSum * 20;
    ASSERT_GT(draw, room);  // the bar alone is over budget
    Ws2812Frame expected = asked;
    for (Ws2812Color& c : expected) {
        c.r = static_cast<std::uint8_t>(c.r * room / draw);
        c.g = static_cast<std::uint8_t>(c.g * room / draw);
        c.b = static_cast<std::uint8_t>(c.b * room / draw);
    }
    ASSERT_NE(expected[9], Ws2812Color{});  // still a bar, only dimmer

    TonePlayer tone(PulseTestServer::kSink, SineSignal(1000.0, 0.1414214f, 0.1414214f, 48000),
                    48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());
    const Ws2812Frame frame = ReadUntil(
        adapter_, 20, [&](const Ws2812Frame& f) { return f == expected; }, 20000);
    EXPECT_TRUE(tone.Playing());
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(frame, expected);
}

TEST_F(ProgramAudioTest, SpectrumStartedAtStartUpShowsTheToneInItsBand) {
    Settings settings = ProgramSettings(adapter_, 80);
    SpectrumAnalyzerConf& conf = settings.spectrumAnalyzer;
    conf.autoStart = true;
    conf.gain = 1.0f;
    conf.smoothingPct = 0;
    conf.meterFloorDb = -50;
    conf.ledsPerBand = 8;
    conf.peakDetect = true;
    conf.maxBrightness = 255;
    conf.updateIntervalMs = 20;

    // 40..16000 Hz over 10 bands: 2000 Hz lies in band 6 (1456..2652 Hz).
    TonePlayer tone(PulseTestServer::kSink, SineSignal(2000.0, 0.5f, 0.5f, 48000), 48000);
    RunningProgram program(folder_, settings);
    ASSERT_TRUE(program.Started());

    const auto heights = [](const Ws2812Frame& frame) {
        std::vector<int> lit(10, 0);
        for (std::size_t band = 0; band < 10 && frame.size() == 80; ++band)
            for (std::size_t j = 0; j < 8; ++j) {
                const Ws2812Color& c = frame[band * 8 + j];
                if (c != Ws2812Color{0, 0, 0} && c != Ws2812Color{0, 0, 255}) ++lit[band];
            }
        return lit;
    };
    const Ws2812Frame frame = ReadUntil(
        adapter_, 80, [&](const Ws2812Frame& f) { return heights(f)[6] >= 5; }, 20000);
    EXPECT_TRUE(program.Running());
    const std::vector<int> lit = heights(frame);
    EXPECT_EQ(6, std::max_element(lit.begin(), lit.end()) - lit.begin()) << FrameText(frame, 8);
    for (std::size_t band = 0; band < 10; ++band) {
        if (band != 6) {
            EXPECT_LT(lit[band], lit[6]) << FrameText(frame, 8);
        }
    }
}

}  // namespace
