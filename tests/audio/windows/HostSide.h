#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "support/SineSignal.h"

// The Linux host a Wine test runs on: its private PulseAudio server (started by
// scripts/pulse-test-server.sh, whose exports must be in the environment before the test
// starts, so that Wine's sound driver finds it too) and commands run there.
namespace HostSide {

// An environment variable of the test's process, "" when unset.
std::string Environment(const char* name);
// The Windows name Wine gives a host path (its Z: drive).
std::string DosPath(const std::string& hostPath);
// Runs a shell command on the host and waits for it, at most `timeoutMs`; true when it exited
// with status 0. `output` gets what it wrote to its standard output and error.
bool Run(const std::string& command, std::string& output, unsigned timeoutMs = 10000);
// A host path of its own in the server's folder, for each thing this process makes there.
std::string ScratchPath(const char* kind);

}  // namespace HostSide

// Writes a sine into a FIFO on the host at the real-time pace until destroyed (the FIFO a
// host player reads, see SinkPlayer).
class HostFifoFeeder {
public:
    HostFifoFeeder(const std::string& hostFifo, SineSignal signal, std::uint32_t rate);
    ~HostFifoFeeder();
    HostFifoFeeder(const HostFifoFeeder&) = delete;
    HostFifoFeeder& operator=(const HostFifoFeeder&) = delete;

private:
    void Run(std::uint32_t rate);

    std::string fifo_;
    SineSignal signal_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Plays a stereo 48 kHz sine into a sink of the host's server through pacat, which reads it
// from a FIFO this process feeds; pacat ends by itself when the feed ends.
class SinkPlayer {
public:
    SinkPlayer(const std::string& sink, SineSignal signal);
    ~SinkPlayer();
    SinkPlayer(const SinkPlayer&) = delete;
    SinkPlayer& operator=(const SinkPlayer&) = delete;
    bool Started() const { return started_; }

private:
    bool started_ = false;
    std::string fifo_;
    std::unique_ptr<HostFifoFeeder> feeder_;
};
