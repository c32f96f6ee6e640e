/*
 * Opens a pseudo-terminal master in raw mode for the program to write to through its slave path. A
 * reader thread cuts the byte stream into frames of frameBytes_ bytes and counts frames containing
 * any byte outside ws2812BitTable. It also stores a monotonic timestamp whenever a frame differs
 * from the one before. The timestamps are appended in time order under mutex_, which lets the
 * queries search them. An empty SlavePath means setup stopped early and no thread runs.
 */
#include "PortRecorder.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "ledout/Ws2812.h"

std::int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

PortRecorder::PortRecorder(std::size_t frameBytes) : frameBytes_(frameBytes) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return;
    // The bytes must arrive untouched: no echo, no line editing, no CR/LF translation.
    termios raw{};
    if (tcgetattr(master_, &raw) != 0) return;
    cfmakeraw(&raw);
    if (tcsetattr(master_, TCSANOW, &raw) != 0) return;
    slavePath_ = name;
    // The thread is started last, once master_ is configured.
    reader_ = std::thread([this] { Read(); });
}

PortRecorder::~PortRecorder() {
    // The reader checks stop_ at least every 50 ms through the poll timeout, which bounds how long
    // the join waits.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
}

void PortRecorder::Read() {
    std::uint8_t chunk[65536];
    while (!stop_) {
        pollfd waitFor{master_, POLLIN, 0};
        if (poll(&waitFor, 1, 50) <= 0) continue;
        const ssize_t got = read(master_, chunk, sizeof chunk);
        // All frames completed from one read share this timestamp.
        const std::int64_t now = MonotonicNow();
        if (got <= 0) {
            // No slave side open (yet, or any more): the master reports a hang-up.
            const timespec pause{0, 5000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        pending_.insert(pending_.end(), chunk, chunk + got);
        while (pending_.size() >= frameBytes_) FrameComplete(now);
    }
}

void PortRecorder::FrameComplete(std::int64_t nowNs) {
    const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(frameBytes_);
    const bool valid = std::all_of(pending_.begin(), end, [](std::uint8_t byte) {
        return std::find(std::begin(ws2812BitTable), std::end(ws2812BitTable), byte) !=
               std::end(ws2812BitTable);
    });
    if (!valid) ++badFrames_;
    // previous_ starts empty, so the first frame always counts as a change.
    const bool changed = !std::equal(pending_.begin(), end, previous_.begin(), previous_.end());
    if (changed) {
        previous_.assign(pending_.begin(), end);
        std::lock_guard lock(mutex_);
        changes_.push_back(nowNs);
    }
    pending_.erase(pending_.begin(), end);
    ++frames_;
    lastFrameNs_ = nowNs;
}

std::int64_t PortRecorder::FirstChangeAfter(std::int64_t afterNs) {
    std::lock_guard lock(mutex_);
    // upper_bound finds the first change strictly later than afterNs; it relies on changes_ being
    // sorted.
    const auto found = std::upper_bound(changes_.begin(), changes_.end(), afterNs);
    return found == changes_.end() ? -1 : *found;
}

std::int64_t PortRecorder::LastChange() {
    std::lock_guard lock(mutex_);
    return changes_.empty() ? -1 : changes_.back();
}

std::size_t PortRecorder::ChangedFrames() {
    std::lock_guard lock(mutex_);
    return changes_.size();
}
