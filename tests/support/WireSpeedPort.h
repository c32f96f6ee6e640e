#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/PtyPair.h"

// A serial adapter with a real line rate, made of a pseudo-terminal: the program writes to the
// slave, and this port takes the bytes off the master no faster than `baud` bits per second
// (nine bit-times a byte, 7N1) through a FIFO of its own, as an adapter chip does. The
// pseudo-terminal's buffer stands in for the driver's queue. Every stretch in which the line
// had nothing to send is recorded with the byte count before it.
//
// A pseudo-terminal has no timestamps of its own, so the line's times are this reader's: a
// reader that wakes late with bytes waiting carries on as a line that never stopped (a real
// adapter's FIFO would have had them, and the line time is caught up), and an idle stretch is
// recorded only when the reader had found the buffer empty; it may then come out longer by the
// reader's wake-up delay. Where a late reader finds bytes waiting after the line had run dry, the
// line it keeps runs behind the real one from there on, and the next idle stretch comes out
// shorter by that much (or is missed): the place is recorded as unseen, so that a test does not
// take the reader's delay for the sender's.
class WireSpeedPort {
public:
    using Clock = std::chrono::steady_clock;

    struct Idle {
        std::size_t atByte;  // bytes sent before the line went idle
        Clock::duration length;
    };

    explicit WireSpeedPort(int baud, std::size_t fifoBytes = 256)
        : pty_(std::make_unique<PtyPair>()),
          byteTime_(std::chrono::nanoseconds(9'000'000'000LL / baud)),
          fifoBytes_(fifoBytes) {
        reader_ = std::thread([this] { Run(); });
    }

    ~WireSpeedPort() { Stop(); }
    WireSpeedPort(const WireSpeedPort&) = delete;
    WireSpeedPort& operator=(const WireSpeedPort&) = delete;

    const std::string& SlavePath() const { return pty_->SlavePath(); }

    // A stalled adapter: nothing more is taken off the line while stalled.
    void Stall(bool stalled) { stalled_ = stalled; }

    // Pulled out: the slave side hangs up.
    void Unplug() {
        Stop();
        pty_->CloseMaster();
    }

    std::vector<std::uint8_t> Bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::size_t ByteCount() const {
        std::lock_guard lock(mutex_);
        return bytes_.size();
    }
    std::vector<Idle> Idles() const {
        std::lock_guard lock(mutex_);
        return idles_;
    }
    // Byte counts at which the line had run dry before the reader came back to bytes already
    // waiting: the next idle stretch after each is not known.
    std::vector<std::size_t> Unseen() const {
        std::lock_guard lock(mutex_);
        return unseen_;
    }

private:
    void Stop() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }

    void Run() {
        Clock::time_point lineEnd{};  // when the last byte taken leaves the line
        bool foundEmpty = false;
        std::vector<std::uint8_t> chunk(fifoBytes_);
        while (!stop_) {
            if (stalled_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const Clock::time_point now = Clock::now();
            const Clock::duration fifoTime = byteTime_ * static_cast<long long>(fifoBytes_);
            if (lineEnd > now + fifoTime / 2) {
                std::this_thread::sleep_until(lineEnd - fifoTime / 2);
                continue;
            }
            const std::size_t inFifo =
                lineEnd > now ? static_cast<std::size_t>((lineEnd - now) / byteTime_) : 0;
            const std::size_t room = fifoBytes_ - std::min(inFifo, fifoBytes_);
            pollfd waitFor{pty_->Master(), POLLIN, 0};
            if (poll(&waitFor, 1, 0) == 0) {
                foundEmpty = true;
                if (poll(&waitFor, 1, 20) <= 0) continue;
            }
            const ssize_t got = read(pty_->Master(), chunk.data(), room);
            if (got <= 0) {
                if (got < 0 && errno != EINTR && errno != EAGAIN) return;  // slave side gone
                continue;
            }
            const Clock::time_point arrived = Clock::now();
            std::lock_guard lock(mutex_);
            // A late reader with bytes waiting has lost no line time: the chip's FIFO would have
            // held them, so the line carries on from where it was.
            if (lineEnd < arrived && (foundEmpty || bytes_.empty())) {
                if (!bytes_.empty()) idles_.push_back({bytes_.size(), arrived - lineEnd});
                lineEnd = arrived;
            } else if (arrived > lineEnd && !bytes_.empty()) {
                unseen_.push_back(bytes_.size());
            }
            foundEmpty = false;
            lineEnd += byteTime_ * static_cast<long long>(got);
            bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + got);
        }
    }

    std::unique_ptr<PtyPair> pty_;
    const Clock::duration byteTime_;
    const std::size_t fifoBytes_;
    std::atomic<bool> stalled_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Idle> idles_;
    std::vector<std::size_t> unseen_;
    std::thread reader_;
};
