#pragma once

// The line a run of the output engine put on the wire, rebuilt from the kernel's own times of
// the engine's write calls (as `perf trace -e write,ioctl` prints them) instead of from a
// reader of the pseudo-terminal, whose wake-up delay shows up as line time.
//
// The line rebuilt is that of an ideal UART behind the port: the bytes of a write go on the line
// at the later of the write's time and the end of the bytes before them, and take
// bytes x 9 bit-times / baud. A write's bytes reach the driver somewhere between the call's entry
// and its return; on a pseudo-terminal a write never waits for room, so the two are microseconds
// apart. Each figure is given from the entry times and, where the two could differ, as the worst
// case the pair allows: a frame's end from the returns (latest), the next frame's start from
// the entry (earliest).
//
// What an ideal UART does not show is a real adapter's USB transfer timing: the driver hands the
// bytes to the chip in USB transfers, so a real line starts later than the write and may end
// later too, by up to what the chip's FIFO holds once the driver's queue is empty. The engine
// allows for that FIFO: it asks the driver how much it still holds (TIOCOUTQ) and, once that is
// empty, lets the FIFO's worth of wire time pass before the gap. The figure "after the FIFO
// allowance" takes the frame's end as the latest such an adapter could give: the later of the
// ideal end and the return of the last queue check before the next frame plus the FIFO's wire
// time (never more than the frame).

#include <chrono>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace KernelTimedLine {

using Micros = double;

// One system call of the traced thread on the port.
struct Call {
    enum class Kind { kWrite, kQueueCheck } kind;
    Micros entry = 0;
    Micros duration = 0;
    long result = 0;  // bytes taken by a write; negative when it failed
};

// The calls `tid` made on descriptor `fd`, in order, from perf trace's text output.
std::vector<Call> ReadCalls(std::istream& trace, int tid, int fd);

struct Figures {
    std::size_t frames = 0;  // whole frames on the line
    std::size_t writes = 0;  // writes that took bytes
    std::size_t boundaries = 0;
    std::size_t shortFromEntries = 0;  // boundaries with a gap under the limit
    std::size_t shortWorstCase = 0;
    std::size_t shortAfterFifo = 0;
    Micros smallestFromEntries = 0;
    Micros smallestWorstCase = 0;
    Micros smallestAfterFifo = 0;
    Micros medianFromEntries = 0;
    Micros largestFromEntries = 0;
    std::size_t idlesInFrames = 0;  // the line ran dry between two pieces of one frame
    Micros longestIdleInFrame = 0;  // worst case: the earlier end, the later arrival
    Micros medianWrite = 0;         // how long a write call took, entry to return
    Micros longestWrite = 0;
    std::string error;  // writes that do not fit whole frames
};

// Rebuilds the line of `calls` for frames of `frameBytes` at `baud` (9 bit-times a byte) and an
// adapter FIFO of `fifoBytes`; gaps under `shortGap` are counted.
Figures Rebuild(const std::vector<Call>& calls, std::size_t frameBytes, int baud,
                std::size_t fifoBytes, Micros shortGap);

}  // namespace KernelTimedLine
