// Time from a tone burst's onset on the sink to the first changed frame on the program's port,
// for both audio pages at two update intervals. Started by onset-latency.sh, which provides
// a private sound server whose default sink is a null sink.
//
// The onset is the burst's play time on the sink, worked out from the server's timing reports.
// A second reference takes no report: the moment a plain client of the monitor, recording as
// the program does, first hears the burst. From it to the first changed frame is the time the
// program itself adds; from the play time to it is where the server puts the play time.
//
//   audio_onset_latency_bench PIXTREL_BINARY [BURSTS]     (default 50 per case)

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "MonitorListener.h"
#include "PortRecorder.h"
#include "PulseClient.h"
#include "TonePlayer.h"
#include "audio/linux/CaptureFragment.h"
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
// A monitor may hand a sample on up to one sink block before it plays; a change earlier than
// this before the onset is not the burst's.
constexpr std::int64_t kEarlyNs = 50'000'000;
// The program's log lines at the end of its start, and when its port did not open.
constexpr const char* kStartedLine = "Application started";
constexpr const char* kPortFailedLine = "COM port open failed";
constexpr std::int64_t kPortOpenNs = 500'000'000;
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
    // Shown when a case fails.
    settings.logging.logToFile = true;
    settings.logging.flush = true;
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
    std::vector<double> fromHeardMs;   // the first changed frame after the monitor heard it
    std::vector<double> heardAfterMs;  // the monitor heard it after the play time
    int missed = 0;
    int disturbed = 0;
    int unsettled = 0;
    std::string failure;
};

struct Burst {
    enum class Result { kAnswered, kMissed, kDisturbed } result;
    double latencyMs = 0.0;
    // Empty when the monitor's listener did not hear the burst.
    std::optional<double> fromHeardMs = std::nullopt;
    std::optional<double> heardAfterMs = std::nullopt;
};

// One burst at a random moment, and the first frame that changed after its onset.
Burst MeasureBurst(PortRecorder& port, TonePlayer& player, MonitorListener& listener,
                   std::mt19937& random, unsigned intervalMs) {
    // A random wait and a random place in the stream: the onset falls anywhere in the tick.
    std::uniform_int_distribution<std::int64_t> wait(0, intervalMs * 1'000'000ll);
    SleepNs(wait(random));
    std::uniform_int_distribution<std::uint32_t> delay(0, TonePlayer::kRate * intervalMs / 1000);
    const std::int64_t scheduled = MonotonicNow();
    listener.Listen();
    const std::uint64_t start =
        player.ScheduleBurst(kToneHz, kToneAmplitude, delay(random), kBurstFrames);
    std::optional<std::int64_t> onset = player.PlayTimeNs(start);
    if (!onset) return {Burst::Result::kMissed};
    // Past the onset the stream's timing is fresh; the time is taken again then.
    SleepNs(*onset + kMissedNs - MonotonicNow());
    onset = player.PlayTimeNs(start);
    if (!onset) return {Burst::Result::kMissed};
    // A change well before the onset is not the burst's: the frames were still moving.
    const std::int64_t answerFrom = *onset - kEarlyNs;
    const std::int64_t early = port.FirstChangeAfter(scheduled);
    if (early >= 0 && early < answerFrom) return {Burst::Result::kDisturbed};
    const std::int64_t change = port.FirstChangeAfter(answerFrom);
    if (change < 0 || change > *onset + kMissedNs) return {Burst::Result::kMissed};
    Burst burst{Burst::Result::kAnswered, static_cast<double>(change - *onset) / 1e6};
    if (const std::int64_t heard = listener.HeardNs(); heard >= 0) {
        burst.fromHeardMs = static_cast<double>(change - heard) / 1e6;
        burst.heardAfterMs = static_cast<double>(heard - *onset) / 1e6;
    }
    return burst;
}

// The program on a port of its own. A pseudo-terminal's name is reused once it is closed, and
// a program elsewhere on the machine that still reopens an old port of that name may take the
// new one first; the program then finds its port busy, and the case moves to a new port while
// it keeps the taken one open, so that the next gets another name.
struct ProgramOnPort {
    std::vector<std::unique_ptr<PortRecorder>> ports;
    std::unique_ptr<BenchProgram> program;
    std::string failure;
};

ProgramOnPort StartOnOwnPort(const std::string& binary, const Case& item) {
    ProgramOnPort started;
    for (int attempt = 0; attempt < 4; ++attempt) {
        started.program.reset();
        started.ports.push_back(std::make_unique<PortRecorder>(kLeds * kWs2812BytesPerLed));
        const PortRecorder& port = *started.ports.back();
        if (port.SlavePath().empty()) {
            started.failure = "no pseudo-terminal";
            return started;
        }
        started.program =
            std::make_unique<BenchProgram>(binary, CaseSettings(item, port.SlavePath()));
        BenchProgram& program = *started.program;
        if (!program.Failure().empty()) {
            started.failure = program.Failure();
            return started;
        }
        const std::int64_t deadline = MonotonicNow() + 20'000'000'000;
        while (program.Output().find(kStartedLine) == std::string::npos &&
               MonotonicNow() < deadline && program.Running())
            SleepNs(20'000'000);
        // The port opens on the output engine's thread, which reports a failure just after.
        SleepNs(kPortOpenNs);
        if (program.Output().find(kPortFailedLine) == std::string::npos) return started;
    }
    started.failure = "the port never opened\n" + started.program->Output();
    return started;
}

Outcome RunCase(const std::string& binary, const Case& item, int bursts, unsigned fragmentMs,
                std::mt19937& random) {
    Outcome outcome;
    PulseClient client;
    if (std::string failure = client.Connect("pixtrel-bench"); !failure.empty()) {
        outcome.failure = "sound server: " + failure;
        return outcome;
    }
    TonePlayer player(client, kPlayerLatencyMs);
    MonitorListener listener(client, fragmentMs);
    for (const std::string& failure : {player.Start(), listener.Start()}) {
        if (!failure.empty()) {
            outcome.failure = failure;
            return outcome;
        }
    }
    ProgramOnPort started = StartOnOwnPort(binary, item);
    if (!started.failure.empty()) {
        outcome.failure = started.failure;
        return outcome;
    }
    PortRecorder& port = *started.ports.back();
    BenchProgram& program = *started.program;
    if (!WaitSettled(port, program, 20'000'000'000)) {
        outcome.failure = port.Frames() == 0 ? "no frames on the port" : "frames never settled";
        outcome.failure += "\n" + program.Output();
        return outcome;
    }
    // Frames stand still from the start until the capture runs, so bursts are counted only
    // after one has been answered.
    bool answered = false;
    for (int i = 0; i < 10 && !answered && program.Running(); ++i) {
        answered = MeasureBurst(port, player, listener, random, item.intervalMs).result ==
                   Burst::Result::kAnswered;
        WaitSettled(port, program, 10'000'000'000);
    }
    if (!answered) {
        outcome.failure = "no burst changed the frames\n" + program.Output();
        return outcome;
    }
    for (int i = 0; i < bursts && program.Running(); ++i) {
        if (!WaitSettled(port, program, 10'000'000'000)) ++outcome.unsettled;
        const Burst burst = MeasureBurst(port, player, listener, random, item.intervalMs);
        if (burst.result == Burst::Result::kAnswered) {
            outcome.latenciesMs.push_back(burst.latencyMs);
            if (burst.fromHeardMs) {
                outcome.fromHeardMs.push_back(*burst.fromHeardMs);
                outcome.heardAfterMs.push_back(*burst.heardAfterMs);
            }
        } else if (burst.result == Burst::Result::kMissed) {
            ++outcome.missed;
        } else {
            ++outcome.disturbed;
        }
    }
    if (!program.Running()) {
        outcome.failure = "the program ended\n" + program.Output();
    } else if (outcome.missed > bursts / 4) {
        outcome.failure = "many bursts got no answer\n" + program.Output();
    }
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

// The fragment length the program asks of the server; 0 when the server does not answer.
int ProgramFragmentMs() {
    PulseClient client;
    std::string error;
    if (std::string failure = client.Connect("pixtrel-bench"); !failure.empty()) {
        std::fprintf(stderr, "sound server: %s\n", failure.c_str());
        return 0;
    }
    const std::string name = client.ServerName(error);
    if (!error.empty()) {
        std::fprintf(stderr, "sound server: %s\n", error.c_str());
        return 0;
    }
    return static_cast<int>(CaptureFragmentFor(name).count());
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
    // The program's capture fragments on this server; the listener must not ask for shorter
    // ones.
    const char* fragmentSetting = std::getenv("PIXTREL_BENCH_MONITOR_FRAGMENT_MS");
    const int fragmentMs =
        fragmentSetting != nullptr ? std::atoi(fragmentSetting) : ProgramFragmentMs();
    if (fragmentSetting == nullptr && fragmentMs == 0) return 1;
    if (fragmentMs <= 0 || fragmentMs > 1000) {
        std::fprintf(stderr, "PIXTREL_BENCH_MONITOR_FRAGMENT_MS must be 1 to 1000\n");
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
    std::printf(
        "From the monitor: the same frames, timed from when a plain client of the monitor "
        "heard the burst\n(p50, p90; it records in %d ms fragments); heard: when it heard it, "
        "after the play time\n(p50)\n",
        fragmentMs);
    std::printf("%-9s %8s %8s %8s %8s %8s %7s  %-17s %8s\n", "page", "interval", "p50 ms", "p90 ms",
                "max ms", "min ms", "missed", "from the monitor", "heard");
    std::fflush(stdout);
    int status = 0;
    for (const Case& item : cases) {
        const Outcome outcome =
            RunCase(binary, item, bursts, static_cast<unsigned>(fragmentMs), random);
        if (outcome.latenciesMs.empty()) {
            std::printf("%-9s %5u ms  no measurement (%d bursts without an answer)\n", item.page,
                        item.intervalMs, outcome.missed);
            status = 1;
        } else {
            const std::vector<double>& values = outcome.latenciesMs;
            std::printf("%-9s %5u ms %8.1f %8.1f %8.1f %8.1f %7d", item.page, item.intervalMs,
                        Percentile(values, 0.5), Percentile(values, 0.9),
                        *std::max_element(values.begin(), values.end()),
                        *std::min_element(values.begin(), values.end()), outcome.missed);
            if (outcome.fromHeardMs.empty()) {
                std::printf("  not heard\n");
            } else {
                std::printf("  %8.1f %8.1f %8.1f\n", Percentile(outcome.fromHeardMs, 0.5),
                            Percentile(outcome.fromHeardMs, 0.9),
                            Percentile(outcome.heardAfterMs, 0.5));
            }
        }
        if (outcome.unsettled != 0)
            std::printf("          %d bursts started before the frames stood still\n",
                        outcome.unsettled);
        if (outcome.disturbed != 0)
            std::printf("          %d bursts not counted: the frames changed before the onset\n",
                        outcome.disturbed);
        if (!outcome.failure.empty()) {
            std::fprintf(stderr, "%s %u ms: %s\n", item.page, item.intervalMs,
                         outcome.failure.c_str());
            status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}
