#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <QCoreApplication>

#include "Eventually.h"
#include "Ws2812LineDecoder.h"
#include "ledout/Ws2812.h"

// Collects what a page writes to the adapter while Qt's event loop runs its timers, and hands
// out the last whole frame, decoded as the strip sees it.
class LineReader {
public:
    LineReader(int master, std::size_t leds) : master_(master), leds_(leds) {}

    // Runs the event loop, reading the line, until `done` holds; false after `timeoutMs`.
    template <typename Condition>
    bool RunUntil(Condition done, int timeoutMs) {
        return Eventually(
            [&] {
                if (done()) return true;
                ReadFor(20);
                return false;
            },
            std::chrono::milliseconds(timeoutMs));
    }

    std::size_t Frames() const { return bytes_.size() / (leds_ * kWs2812BytesPerLed); }

    // Forgets the frames read so far (a part of a frame that is still arriving is kept).
    void DropFrames() {
        const std::size_t whole = Frames() * leds_ * kWs2812BytesPerLed;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(whole));
    }

    // The newest complete frame; frames follow each other without gaps on the line.
    Ws2812Frame LastFrame() const {
        const std::size_t frameBytes = leds_ * kWs2812BytesPerLed;
        if (Frames() == 0) return {};
        const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(Frames() * frameBytes);
        const std::vector<std::uint8_t> last(end - static_cast<std::ptrdiff_t>(frameBytes), end);
        return DecodeWs2812Line(last).leds;
    }

private:
    // Runs the event loop for `ms` milliseconds, reading the line meanwhile.
    void ReadFor(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd waitFor{master_, POLLIN, 0};
            if (poll(&waitFor, 1, 5) <= 0) continue;
            std::uint8_t chunk[65536];
            const ssize_t got = read(master_, chunk, sizeof chunk);
            if (got > 0) bytes_.insert(bytes_.end(), chunk, chunk + got);
        }
    }

    int master_;
    std::size_t leds_;
    std::vector<std::uint8_t> bytes_;
};
