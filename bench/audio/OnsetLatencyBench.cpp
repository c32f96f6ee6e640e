// Time from a tone burst's onset on the sink to the first changed frame on the program's port,
// for both audio pages at two update intervals. Started by onset-latency.sh, which provides
// a private sound server whose default sink is a null sink.
//
//   audio_onset_latency_bench PIXTREL_BINARY [BURSTS]     (default 50 per case)

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "PortRecorder.h"
#include "TonePlayer.h"
#include "ledout/Ws2812.h"

namespace {

constexpr unsigned kLeds = 300;
constexpr double kToneHz = 1000.0;
constexpr float kToneAmplitude = 0.5f;  // -6 dBFS: well up both pages' scales
constexpr std::uint32_t kBurstFrames = TonePlayer::kRate * 180 / 1000;
// The frames must have stood still this long before a burst: the bars have fallen back.
constexpr std::int64_t kSettledNs = 300'000'000;
// A change later than this after the onset is not the burst's.
constexpr std::int64_t kMissedNs = 500'000'000;
// Above what the program asks for, so that the program's request sets the sink's block.
constexpr unsigned kPlayerLatencyMs = 40;

struct Case {
    const char* page;
    int tab;
    unsigned intervalMs;
};

void SleepNs(std::int64_t ns) {
    if (ns <= 0) return;
    const timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    nanosleep(&pause, nullptr);
}

Settings CaseSettings(const Case& item, const std::string& port) {
    Settings settings;
    settings.serialPort.name = port;
    settings.serialPort.openAtStartup = true;
    settings.ws2812.ledCount = kLeds;
    settings.ws2812.turnOffOnClose = false;
    settings.frmMain.activeTabIndex = item.tab;
    // Each page with its own defaults, started at start-up on the default sink's loopback. No
    // peak markers: they hold and fall slowly, which only makes the wait between bursts longer.
    AudioCaptureConf& conf = item.tab == kVuMeterTab
                                 ? static_cast<AudioCaptureConf&>(settings.audioVisualisation)
                                 : static_cast<AudioCaptureConf&>(settings.spectrumAnalyzer);
    conf.autoStart = true;
    conf.updateIntervalMs = item.intervalMs;
    conf.peakDetect = false;
    conf.audioDeviceId.clear();
    conf.audioInput = false;
    return settings;
}

// Waits until frames keep coming and none changed for kSettledNs; false after `timeoutNs`.
bool WaitSettled(PortRecorder& port, BenchProgram& program, std::int64_t timeoutNs) {
    const std::int64_t deadline = MonotonicNow() + timeoutNs;
    while (MonotonicNow() < deadline && program.Running()) {
        const std::int64_t now = MonotonicNow();
        const std::int64_t lastFrame = port.LastFrame();
        const std::int64_t lastChange = port.LastChange();
        if (lastFrame > 0 && now - lastFrame < 200'000'000 && now - lastChange >= kSettledNs)
            return true;
        SleepNs(10'000'000);
    }
    return false;
}

struct Outcome {
    std::vector<double> latenciesMs;
    int missed = 0;
    int unsettled = 0;
    std::string failure;
};

// One burst at a random moment; its latency in ms, or nothing when no change followed it.
std::optional<double> MeasureBurst(PortRecorder& port, TonePlayer& player, std::mt19937& random,
                                   unsigned intervalMs) {
    // A random wait and a random place in the stream: the onset falls anywhere in the tick.
    std::uniform_int_distribution<std::int64_t> wait(0, intervalMs * 1'000'000ll);
    SleepNs(wait(random));
    std::uniform_int_distribution<std::uint32_t> delay(0, TonePlayer::kRate * intervalMs / 1000);
    const std::int64_t scheduled = MonotonicNow();
    const std::uint64_t start =
        player.ScheduleBurst(kToneHz, kToneAmplitude, delay(random), kBurstFrames);
    std::optional<std::int64_t> onset = player.PlayTimeNs(start);
    if (!onset) return std::nullopt;
    // Past the onset the stream's timing is fresh; the time is taken again then.
    SleepNs(*onset + kMissedNs - MonotonicNow());
    onset = player.PlayTimeNs(start);
    if (!onset) return std::nullopt;
    const std::int64_t change = port.FirstChangeAfter(scheduled);
    if (change < 0 || change > *onset + kMissedNs) return std::nullopt;
    return static_cast<double>(change - *onset) / 1e6;
}

Outcome RunCase(const std::string& binary, const Case& item, int bursts, std::mt19937& random) {
    Outcome outcome;
    PortRecorder port(kLeds * kWs2812BytesPerLed);
    if (port.SlavePath().empty()) {
        outcome.failure = "no pseudo-terminal";
        return outcome;
    }
    TonePlayer player(kPlayerLatencyMs);
    if (std::string failure = player.Start(); !failure.empty()) {
        outcome.failure = "player: " + failure;
        return outcome;
    }
    BenchProgram program(binary, CaseSettings(item, port.SlavePath()));
    if (!program.Failure().empty()) {
        outcome.failure = program.Failure();
        return outcome;
    }
    if (!WaitSettled(port, program, 20'000'000'000)) {
        outcome.failure = port.Frames() == 0 ? "no frames on the port" : "frames never settled";
        outcome.failure += "\n" + program.Output();
        return outcome;
    }
    // Frames stand still from the start until the capture runs, so bursts are counted only
    // after one has been answered.
    bool answered = false;
    for (int i = 0; i < 10 && !answered && program.Running(); ++i) {
        answered = MeasureBurst(port, player, random, item.intervalMs).has_value();
        WaitSettled(port, program, 10'000'000'000);
    }
    if (!answered) {
        outcome.failure = "no burst changed the frames\n" + program.Output();
        return outcome;
    }
    for (int i = 0; i < bursts && program.Running(); ++i) {
        if (!WaitSettled(port, program, 10'000'000'000)) ++outcome.unsettled;
        const std::optional<double> latency = MeasureBurst(port, player, random, item.intervalMs);
        if (latency) {
            outcome.latenciesMs.push_back(*latency);
        } else {
            ++outcome.missed;
        }
    }
    if (!program.Running()) outcome.failure = "the program ended\n" + program.Output();
    if (port.BadFrames() != 0)
        outcome.failure += std::to_string(port.BadFrames()) + " frames were not WS2812 data";
    return outcome;
}

// Nearest rank.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    std::size_t rank =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PIXTREL_BINARY [BURSTS]\n", argv[0]);
        return 2;
    }
    const std::string binary = argv[1];
    const int bursts = argc > 2 ? std::atoi(argv[2]) : 50;
    if (bursts <= 0) {
        std::fprintf(stderr, "BURSTS must be a positive number\n");
        return 2;
    }
    const Case cases[] = {{"VU meter", kVuMeterTab, 15},
                          {"VU meter", kVuMeterTab, 25},
                          {"spectrum", kSpectrumTab, 15},
                          {"spectrum", kSpectrumTab, 25}};
    std::random_device seed;
    std::mt19937 random(seed());

    std::printf(
        "Tone onset on the sink to the first changed frame on the port, %d bursts, %u LEDs\n",
        bursts, kLeds);
    std::printf("%-9s %8s %8s %8s %8s %8s %7s\n", "page", "interval", "p50 ms", "p90 ms", "max ms",
                "min ms", "missed");
    std::fflush(stdout);
    int status = 0;
    for (const Case& item : cases) {
        const Outcome outcome = RunCase(binary, item, bursts, random);
        if (outcome.latenciesMs.empty()) {
            std::printf("%-9s %5u ms  no measurement (%d bursts without an answer)\n", item.page,
                        item.intervalMs, outcome.missed);
            status = 1;
        } else {
            const std::vector<double>& values = outcome.latenciesMs;
            std::printf("%-9s %5u ms %8.1f %8.1f %8.1f %8.1f %7d\n", item.page, item.intervalMs,
                        Percentile(values, 0.5), Percentile(values, 0.9),
                        *std::max_element(values.begin(), values.end()),
                        *std::min_element(values.begin(), values.end()), outcome.missed);
        }
        if (outcome.unsettled != 0)
            std::printf("          %d bursts started before the frames stood still\n",
                        outcome.unsettled);
        if (!outcome.failure.empty()) {
            std::fprintf(stderr, "%s %u ms: %s\n", item.page, item.intervalMs,
                         outcome.failure.c_str());
            status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}
