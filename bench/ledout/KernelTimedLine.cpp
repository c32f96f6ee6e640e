/*
 * Reads perf trace text into the calls of one thread on one descriptor, then replays them on an
 * ideal UART line. Rebuild walks the calls in order and keeps two running ends of the line: one
 * that puts each write's bytes at its entry time, and one that puts them at its return. Frames are
 * cut by counting bytes up to frameBytes. At each frame's first write it measures the gap since
 * the previous frame's end in three ways and counts the short ones. Gaps and write durations are
 * sorted only at the end, for the median and the maximum.
 */
#include "bench/ledout/KernelTimedLine.h"

#include <algorithm>
#include <map>
#include <regex>

namespace KernelTimedLine {

namespace {

// "  1157.786 ( 0.053 ms): led-output/17010 write(fd: 5, buf: 0x7f.., count: 100)   = 100"
// A call that another thread's line interrupts comes in two lines, the second with the
// duration and result:
// "  1157.786 (         ): led-output/17010 write(fd: 5, buf: 0x7f.., count: 100)   ..."
// "  1157.786 ( 0.053 ms): led-output/17010  ... [continued]: write())             = 100"
// Both carry the call's entry time, in milliseconds.
const std::regex kWhole(R"(^\s*([0-9.]+) \(\s*([0-9.]*)(?: ms)?\s*\): \S*/(\d+) )"
                        R"((write|ioctl)\(fd: (\d+)([^)]*)\)\s+(\.\.\.|= (-?\d+)))");
// The second half of a split call. Here the duration is required, because only this line carries
// it.
const std::regex kContinued(R"(^\s*([0-9.]+) \(\s*([0-9.]+) ms\): \S*/(\d+)\s+)"
                            R"(\.\.\. \[continued\]: (write|ioctl)\(\)\)\s+= (-?\d+))");

// What the first line of a split call said, kept until its continuation line arrives.
struct Pending {
    int fd = -1;
    bool wanted = false;
};

}  // namespace

// Groups of kWhole: 1 entry in ms, 2 duration, 3 thread, 4 call name, 5 fd, 6 the remaining
// arguments, 7 either "..." or "= n", 8 n.
std::vector<Call> ReadCalls(std::istream& trace, int tid, int fd) {
    std::vector<Call> calls;
    // Only `tid` is ever stored, so the map holds at most one call; a second split call replaces
    // the first.
    std::map<int, Pending> pending;  // by thread
    std::string line;
    std::smatch m;
    while (std::getline(trace, line)) {
        if (std::regex_search(line, m, kWhole)) {
            if (std::stoi(m[3]) != tid) continue;
            const bool write = m[4] == "write";
            // A write counts only on `fd`; an ioctl counts only when it is TIOCOUTQ on `fd`.
            const bool wanted = std::stoi(m[5]) == fd &&
                                (write || m[6].str().find("cmd: TIOCOUTQ") != std::string::npos);
            if (m[7] == "...") {
                pending[tid] = {std::stoi(m[5]), wanted};
                continue;
            }
            if (!wanted) continue;
            // Milliseconds become microseconds: 1157.786 becomes 1157786 and 0.053 becomes 53.
            calls.push_back({write ? Call::Kind::kWrite : Call::Kind::kQueueCheck,
                             1000 * std::stod(m[1]), 1000 * std::stod(m[2]), std::stol(m[8])});
        } else if (std::regex_search(line, m, kContinued)) {
            if (std::stoi(m[3]) != tid) continue;
            const auto open = pending.find(tid);
            // A continuation with no first line before it is dropped.
            if (open == pending.end()) continue;
            const bool wanted = open->second.wanted;
            pending.erase(open);
            if (!wanted) continue;
            calls.push_back({m[4] == "write" ? Call::Kind::kWrite : Call::Kind::kQueueCheck,
                             1000 * std::stod(m[1]), 1000 * std::stod(m[2]), std::stol(m[5])});
        }
    }
    return calls;
}

Figures Rebuild(const std::vector<Call>& calls, std::size_t frameBytes, int baud,
                std::size_t fifoBytes, Micros shortGap) {
    Figures f;
    // Nine bit-times a byte: at 3000000 baud a byte takes 9e6 / 3e6 = 3 µs.
    const Micros byteTime = 9e6 / baud;
    // The FIFO is capped at one frame: a 256-byte FIFO with 100-byte frames gives 100 x 3 = 300
    // µs.
    const Micros fifoTime = byteTime * static_cast<double>(std::min(fifoBytes, frameBytes));
    Micros endFromEntries = 0;  // where the line ends, bytes queued at the call's entry
    Micros endFromReturns = 0;  // the same, queued only at its return
    Micros lastCheckReturn = -1;
    bool checkedSinceWrite = false;
    bool anyBytes = false;
    std::size_t inFrame = 0;
    std::vector<Micros> gaps;
    std::vector<Micros> writeTimes;

    for (const Call& call : calls) {
        const Micros entry = call.entry;
        const Micros returned = call.entry + call.duration;
        if (call.kind == Call::Kind::kQueueCheck) {
            lastCheckReturn = returned;
            checkedSinceWrite = true;
            continue;
        }
        writeTimes.push_back(call.duration);
        // A failed or empty write still counts toward the write durations, but it moves no bytes
        // and no frame count.
        if (call.result <= 0) continue;
        const auto bytes = static_cast<std::size_t>(call.result);
        ++f.writes;

        // A frame's first write after some earlier bytes is a boundary. Gaps below zero, where the
        // line was still busy, count as 0.
        if (inFrame == 0 && anyBytes) {
            ++f.boundaries;
            const Micros fromEntries = std::max(0.0, entry - endFromEntries);
            const Micros worst = std::max(0.0, entry - endFromReturns);
            Micros fifoEnd = endFromEntries;
            // Only a queue check after the last write extends the end. A check that returned at
            // 1000 µs with a 300 µs FIFO puts the end at 1300 µs or later.
            if (checkedSinceWrite) fifoEnd = std::max(fifoEnd, lastCheckReturn + fifoTime);
            const Micros afterFifo = std::max(0.0, entry - fifoEnd);
            // The minimums start at 0, so the first boundary seeds them.
            if (f.boundaries == 1) {
                f.smallestFromEntries = fromEntries;
                f.smallestWorstCase = worst;
                f.smallestAfterFifo = afterFifo;
            }
            f.smallestFromEntries = std::min(f.smallestFromEntries, fromEntries);
            f.smallestWorstCase = std::min(f.smallestWorstCase, worst);
            f.smallestAfterFifo = std::min(f.smallestAfterFifo, afterFifo);
            if (fromEntries < shortGap) ++f.shortFromEntries;
            if (worst < shortGap) ++f.shortWorstCase;
            if (afterFifo < shortGap) ++f.shortAfterFifo;
            gaps.push_back(fromEntries);
        } else if (inFrame > 0) {
            if (entry > endFromEntries) ++f.idlesInFrames;
            // The worst case pairs this write's return with the end from entries. A negative value
            // never beats the initial 0.
            f.longestIdleInFrame = std::max(f.longestIdleInFrame, returned - endFromEntries);
        }

        // The bytes start at the later of the write's arrival and the previous end. With the end
        // at 100, an entry at 90 and 10 bytes at 3 µs each, the new end is 130.
        endFromEntries = std::max(entry, endFromEntries) + byteTime * static_cast<double>(bytes);
        endFromReturns = std::max(returned, endFromReturns) + byteTime * static_cast<double>(bytes);
        anyBytes = true;
        checkedSinceWrite = false;
        inFrame += bytes;
        // Only the first overrun is reported, with its frame numbered from 1.
        if (inFrame > frameBytes && f.error.empty()) {
            f.error = "a write ran past the end of frame " + std::to_string(f.frames + 1);
        }
        // An overrun still closes the frame, and its extra bytes are not carried into the next
        // one.
        if (inFrame >= frameBytes) {
            ++f.frames;
            inFrame = 0;
        }
    }
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        // For an even count this picks the upper middle: with 4 gaps, index 2.
        f.medianFromEntries = gaps[gaps.size() / 2];
        f.largestFromEntries = gaps.back();
    }
    if (!writeTimes.empty()) {
        std::sort(writeTimes.begin(), writeTimes.end());
        f.medianWrite = writeTimes[writeTimes.size() / 2];
        f.longestWrite = writeTimes.back();
    }
    return f;
}

}  // namespace KernelTimedLine
