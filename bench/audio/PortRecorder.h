#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A pseudo-terminal standing in for the adapter. A thread reads its master side and cuts the
// bytes into frames of a fixed size, noting on CLOCK_MONOTONIC when each frame that differs
// from the one before it was complete.
class PortRecorder {
public:
    explicit PortRecorder(std::size_t frameBytes);
    ~PortRecorder();
    PortRecorder(const PortRecorder&) = delete;
    PortRecorder& operator=(const PortRecorder&) = delete;

    // Empty when the pseudo-terminal could not be made.
    const std::string& SlavePath() const { return slavePath_; }

    // The completion time of the first changed frame after `afterNs`, or -1.
    std::int64_t FirstChangeAfter(std::int64_t afterNs);
    // The completion time of the newest changed frame, or -1 before any frame came.
    std::int64_t LastChange();
    // The completion time of the newest frame, or -1.
    std::int64_t LastFrame() const { return lastFrameNs_.load(); }
    std::uint64_t Frames() const { return frames_.load(); }
    std::size_t ChangedFrames();
    // Frames whose bytes are not WS2812 data: the reader lost the frame boundaries.
    std::uint64_t BadFrames() const { return badFrames_.load(); }

private:
    void Read();
    void FrameComplete(std::int64_t nowNs);

    std::size_t frameBytes_;
    int master_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::thread reader_;

    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> previous_;
    std::atomic<std::int64_t> lastFrameNs_{-1};
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::uint64_t> badFrames_{0};

    std::mutex mutex_;
    std::vector<std::int64_t> changes_;  // guarded by mutex_
};

std::int64_t MonotonicNow();
