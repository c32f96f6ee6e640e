#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A stereo float sine, each channel with its own amplitude, generated chunk by chunk without
// phase jumps.
class SineSignal {
public:
    SineSignal(double frequency, float leftAmplitude, float rightAmplitude, std::uint32_t rate)
        : frequency_(frequency), left_(leftAmplitude), right_(rightAmplitude), rate_(rate) {}

    // `frames` interleaved left/right frames.
    std::vector<float> Next(std::uint32_t frames);

private:
    double frequency_;
    float left_;
    float right_;
    std::uint32_t rate_;
    std::uint64_t position_ = 0;
};

// Plays a sine into a sink of the server PULSE_SERVER names until destroyed.
class TonePlayer {
public:
    TonePlayer(const std::string& sink, SineSignal signal, std::uint32_t rate,
               std::uint8_t channels = 2);
    ~TonePlayer();
    bool Playing() const { return ok_; }

private:
    void Run(const std::string& sink, std::uint32_t rate, std::uint8_t channels);

    SineSignal signal_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> ok_ = true;
    std::thread thread_;
};

// Writes a sine into a pipe source's FIFO at the real-time pace until destroyed.
class FifoFeeder {
public:
    FifoFeeder(const std::string& fifo, SineSignal signal, std::uint32_t rate);
    ~FifoFeeder();

private:
    void Run(const std::string& fifo, std::uint32_t rate);

    SineSignal signal_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
