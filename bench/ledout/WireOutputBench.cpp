// The output engine against a line with a real rate: pages hand over a frame every 15 or 25 ms
// for a few seconds while a pseudo-terminal is drained no faster than 2,000,000 bps. Prints the
// frames per second that reached the line against what the wire can carry,
// baud / (9 bit-times x 8 bytes x LEDs), the share of frame boundaries whose idle line was
// shorter than the 280 us a current WS2812 needs to latch, and the CPU time the calling thread
// (the GUI thread in the program) spent handing frames over. Goals: no boundary under the
// latch gap, at least 95 % of the wire limit when the pages ask for more, and well under 1 %
// of a core on the calling thread.
//
// The line's idle stretches are timed by the reader of the pseudo-terminal, whose wake-up
// delay on a busy machine can shorten the next gap it sees; a short gap here is an upper
// bound of what a real adapter would show. Boundaries after a frame in which the reader fell
// behind the line are counted apart ("unseen") and left out of the share.
#include <time.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ledout/KernelTimedLine.h"
#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"
#include "support/WireSpeedPort.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBaud = 2000000;
constexpr auto kRunTime = 4s;

constexpr std::size_t kLeds[] = {300, 600, 1024};
constexpr std::chrono::milliseconds kIntervals[] = {std::chrono::milliseconds(15),
                                                    std::chrono::milliseconds(25)};
constexpr auto kStrictLatch = 280us;

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The engine's thread, by the name it gives itself; 0 when there is none.
int EngineThreadId() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == OutputEngine::kThreadName) return std::stoi(task.path().filename().string());
    }
    return 0;
}

// This process's descriptor open on `path`; -1 when there is none.
int DescriptorOn(const std::string& path) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error) == path) {
            return std::stoi(fd.path().filename().string());
        }
    }
    return -1;
}

struct Figures {
    double pagesFps = 0;
    double wireLimitFps = 0;
    double achievedFps = 0;
    std::size_t boundaries = 0;
    std::size_t shortBoundaries = 0;   // of the boundaries the reader saw
    std::size_t unseenBoundaries = 0;  // the reader fell behind before them: nothing known
    std::uint64_t dropped = 0;
    double submitCpuUs = 0;  // all calls together
    int submits = 0;
};

Figures Run(std::size_t leds, std::chrono::milliseconds interval,
            std::chrono::microseconds latchGap, bool nameTheWriter) {
    Figures figures;
    WireSpeedPort port(kBaud);
    Logger log;
    OutputEngine engine(log);
    OutputEngine::Pacing pacing;
    pacing.latchGap = latchGap;
    engine.SetPacing(pacing);
    engine.Open(port.SlavePath(), kBaud);
    while (engine.State().opening) std::this_thread::sleep_for(1ms);
    if (!engine.IsOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return figures;
    }
    if (nameTheWriter) {
        std::printf("trace-case %zu %lld %d %d\n", leds, static_cast<long long>(interval.count()),
                    EngineThreadId(), DescriptorOn(port.SlavePath()));
        std::fflush(stdout);
    }

    Ws2812Frame frame(leds, Ws2812Color{10, 20, 30});
    std::chrono::nanoseconds cpu{};
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (Clock::now() - start < kRunTime) {
        frame[0].r = static_cast<std::uint8_t>(figures.submits);
        const auto before = ThreadCpuTime();
        engine.Submit(frame);
        cpu += ThreadCpuTime() - before;
        ++figures.submits;
        next += interval;
        std::this_thread::sleep_until(next);
    }
    const OutputState atEnd = engine.State();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Let the last frame leave, then read the line.
    const std::size_t frameBytes = leds * kWs2812BytesPerLed;
    const Clock::time_point settle = Clock::now() + 2s;
    while (Clock::now() < settle) {
        const OutputState state = engine.State();
        if (state.framesWritten + state.framesDropped ==
                static_cast<std::uint64_t>(figures.submits) &&
            port.ByteCount() == state.framesWritten * frameBytes) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    const std::size_t framesOnLine = port.ByteCount() / frameBytes;
    std::vector<bool> gapAfter(framesOnLine, false);
    for (const WireSpeedPort::Idle& idle : port.Idles()) {
        if (idle.atByte % frameBytes != 0) continue;
        const std::size_t after = idle.atByte / frameBytes;
        if (after == 0 || after > framesOnLine) continue;
        gapAfter[after - 1] = idle.length >= kStrictLatch;
    }
    figures.boundaries = framesOnLine > 0 ? framesOnLine - 1 : 0;
    const std::vector<std::size_t> unseen = port.Unseen();
    for (std::size_t i = 0; i < figures.boundaries; ++i) {
        const std::size_t boundary = (i + 1) * frameBytes;
        if (std::any_of(unseen.begin(), unseen.end(), [&](std::size_t at) {
                return at > boundary - frameBytes && at <= boundary;
            })) {
            ++figures.unseenBoundaries;
        } else if (!gapAfter[i]) {
            ++figures.shortBoundaries;
        }
    }

    figures.pagesFps = 1000.0 / static_cast<double>(interval.count());
    figures.wireLimitFps = kBaud / (9.0 * kWs2812BytesPerLed * static_cast<double>(leds));
    figures.achievedFps = static_cast<double>(atEnd.framesWritten) / seconds;
    figures.dropped = atEnd.framesDropped;
    figures.submitCpuUs = std::chrono::duration<double, std::micro>(cpu).count();
    return figures;
}

void PrintReaderTimed(std::chrono::microseconds latchGap, bool nameTheWriter) {
    std::printf("latch gap %lld us, %d bps, %lld s a run\n",
                static_cast<long long>(latchGap.count()), kBaud,
                static_cast<long long>(std::chrono::seconds(kRunTime).count()));
    std::printf("%5s %6s %9s %10s %9s %8s %10s %7s %8s %12s %10s\n", "LEDs", "every", "pages fps",
                "wire limit", "achieved", "of limit", "gap<280us", "unseen", "dropped",
                "Submit cpu", "of a core");
    for (const std::size_t leds : kLeds) {
        for (const auto interval : kIntervals) {
            const Figures f = Run(leds, interval, latchGap, nameTheWriter);
            const double expected = f.pagesFps < f.wireLimitFps ? f.pagesFps : f.wireLimitFps;
            const std::size_t seen = f.boundaries - f.unseenBoundaries;
            const double share = seen > 0 ? 100.0 * static_cast<double>(f.shortBoundaries) /
                                                static_cast<double>(seen)
                                          : 0;
            const double perCall = f.submits > 0 ? f.submitCpuUs / f.submits : 0;
            const double ofCore =
                100.0 * f.submitCpuUs / std::chrono::duration<double, std::micro>(kRunTime).count();
            std::printf(
                "%5zu %4lldms %9.1f %10.1f %9.1f %7.1f%% %9.1f%% %7zu %8llu %9.1f us "
                "%9.3f%%\n",
                leds, static_cast<long long>(interval.count()), f.pagesFps, f.wireLimitFps,
                f.achievedFps, 100.0 * f.achievedFps / expected, share, f.unseenBoundaries,
                static_cast<unsigned long long>(f.dropped), perCall, ofCore);
            std::fflush(stdout);
        }
    }
}

double Percent(std::size_t part, std::size_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

// The cases named in `casesPath` (this program's output with --trace-cases), each rebuilt from
// the write calls of its engine thread in `tracePath` (perf trace's output).
int PrintKernelTimed(const char* casesPath, const char* tracePath) {
    std::ifstream cases(casesPath);
    std::ifstream traceFile(tracePath);
    if (!cases || !traceFile) {
        std::fprintf(stderr, "cannot read %s or %s\n", casesPath, tracePath);
        return 1;
    }
    const std::string trace((std::istreambuf_iterator<char>(traceFile)),
                            std::istreambuf_iterator<char>());
    const std::size_t fifo = OutputEngine::Pacing{}.adapterFifoBytes;
    std::printf(
        "the line of an ideal UART at %d bps, rebuilt from the kernel's times of the engine's "
        "writes\n(perf trace: a write's bytes go on the line at the call's entry, or later when "
        "the line is busy)\n",
        kBaud);
    std::printf(
        "gap<280us: share of frame boundaries with a shorter idle line; entry = bytes queued at "
        "the write's entry;\nworst = the frame's end from the returns of its writes, the next "
        "frame from its entry; FIFO = the frame's end no earlier than the last queue check's "
        "return + %zu bytes' wire time\n",
        fifo);
    std::printf("%5s %6s %7s %7s %15s %15s %15s %10s %10s %14s %17s\n", "LEDs", "every", "frames",
                "writes", "gap<280 entry", "worst", "FIFO", "median", "largest", "idle in frame",
                "write took med/max");
    std::string line;
    int failures = 0;
    while (std::getline(cases, line)) {
        std::istringstream fields(line);
        std::string tag;
        std::size_t leds = 0;
        long long interval = 0;
        int tid = 0;
        int fd = 0;
        if (!(fields >> tag >> leds >> interval >> tid >> fd) || tag != "trace-case") continue;
        std::istringstream traceText(trace);
        const auto calls = KernelTimedLine::ReadCalls(traceText, tid, fd);
        const auto f = KernelTimedLine::Rebuild(calls, leds * kWs2812BytesPerLed, kBaud, fifo,
                                                static_cast<double>(kStrictLatch.count()));
        if (tid == 0 || fd < 0 || f.frames == 0) {
            std::printf("%5zu %4lldms no writes found (thread %d, descriptor %d)\n", leds, interval,
                        tid, fd);
            ++failures;
            continue;
        }
        std::printf(
            "%5zu %4lldms %7zu %7zu %4.1f%% min%4.0fus %4.1f%% min%4.0fus %4.1f%% min%4.0fus "
            "%8.0fus %8.0fus %4zu max%4.0fus %6.0fus/%6.0fus%s%s\n",
            leds, interval, f.frames, f.writes, Percent(f.shortFromEntries, f.boundaries),
            f.smallestFromEntries, Percent(f.shortWorstCase, f.boundaries), f.smallestWorstCase,
            Percent(f.shortAfterFifo, f.boundaries), f.smallestAfterFifo, f.medianFromEntries,
            f.largestFromEntries, f.idlesInFrames, f.longestIdleInFrame, f.medianWrite,
            f.longestWrite, f.error.empty() ? "" : "  ", f.error.c_str());
    }
    return failures > 0 ? 1 : 0;
}

}  // namespace

// wire_output_bench [latch gap in us]: the figures as the wire-speed port's reader sees them; a
// longer latch gap than the default 300 us shows how much of a short gap is the reader's delay.
// wire_output_bench --trace-cases [latch gap in us]: the same, each case naming the engine's
// thread and its port descriptor, for a run under perf trace.
// wire_output_bench --line-from-trace CASES TRACE: the line rebuilt from such a run.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--line-from-trace") == 0) {
        if (argc != 4) {
            std::fprintf(stderr, "usage: %s --line-from-trace CASES TRACE\n", argv[0]);
            return 2;
        }
        return PrintKernelTimed(argv[2], argv[3]);
    }
    const bool nameTheWriter = argc > 1 && std::strcmp(argv[1], "--trace-cases") == 0;
    const int latchArg = nameTheWriter ? 2 : 1;
    const std::chrono::microseconds latchGap(argc > latchArg ? std::atoi(argv[latchArg]) : 300);
    PrintReaderTimed(latchGap, nameTheWriter);
    return 0;
}
