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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "support/WireSpeedPort.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBaud = 2000000;
constexpr auto kRunTime = 4s;

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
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
            std::chrono::microseconds latchGap) {
    Figures figures;
    WireSpeedPort port(kBaud);
    OutputEngine engine;
    OutputEngine::Pacing pacing;
    pacing.latchGap = latchGap;
    engine.SetPacing(pacing);
    engine.Open(port.SlavePath(), kBaud);
    while (engine.State().opening) std::this_thread::sleep_for(1ms);
    if (!engine.IsOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return figures;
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
        gapAfter[after - 1] = idle.length >= 280us;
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

}  // namespace

// An optional argument sets the engine's latch gap in microseconds (default 300): a longer
// one shows how much of a short gap is the reader's own delay.
int main(int argc, char** argv) {
    const std::chrono::microseconds latchGap(argc > 1 ? std::atoi(argv[1]) : 300);
    std::printf("latch gap %lld us, %d bps, %lld s a run\n",
                static_cast<long long>(latchGap.count()), kBaud,
                static_cast<long long>(std::chrono::seconds(kRunTime).count()));
    std::printf("%5s %6s %9s %10s %9s %8s %10s %7s %8s %12s %10s\n", "LEDs", "every", "pages fps",
                "wire limit", "achieved", "of limit", "gap<280us", "unseen", "dropped",
                "Submit cpu", "of a core");
    for (const std::size_t leds : {300u, 600u, 1024u}) {
        for (const auto interval : {15ms, 25ms}) {
            const Figures f = Run(leds, interval, latchGap);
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
        }
    }
    return 0;
}
