#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/CaptureSession.h"

// Stands in for the audio service where it cannot deliver what a test needs: packets in
// 16-bit or 24-bit formats, endpoints that vanish, set-up steps held open. The engine's
// thread, locks and logging all run for real.
struct MadePacket {
    std::vector<unsigned char> bytes;
    std::uint32_t frames = 0;
    bool silent = false;
};

template <typename Sample>
MadePacket MakePacket(const std::vector<Sample>& samples, std::uint32_t frames,
                      bool silent = false) {
    MadePacket packet;
    packet.bytes.resize(samples.size() * sizeof(Sample));
    if (!samples.empty()) std::memcpy(packet.bytes.data(), samples.data(), packet.bytes.size());
    packet.frames = frames;
    packet.silent = silent;
    return packet;
}

// What the next sessions do; set before Start, read by the session on the capture thread.
struct MadeRun {
    bool refuseSession = false;
    bool connectFails = false;
    std::vector<std::string> knownIds{"made_device"};
    bool hasDefault = true;
    bool hasFirst = true;
    WaveFormat format;
    // Held in a deque: the session hands out pointers into a packet while Feed appends.
    std::deque<MadePacket> packets;
    bool failAfterPackets = false;
    // While set, the stream fails at its next wait (an unplugged device, a dead server).
    bool streamFails = false;

    // Adds a packet while a session runs; WaitDelivered then waits for it too.
    void Feed(MadePacket packet);
    // Changes the run while a session uses it.
    template <typename Change>
    void Set(Change change) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            change(*this);
        }
        changed.notify_all();
    }
    unsigned RetryWaits() const {
        std::lock_guard<std::mutex> guard(mutex);
        return retryWaits;
    }

    // Connect waits while the gate is closed (until a stop request).
    void CloseGate();
    void OpenGate();

    std::vector<std::string> OpenedIds() const;
    // Waits until every packet has been handed over; false on time-out.
    bool WaitDelivered() const;

    // Internal to the session.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool gateClosed = false;
    std::vector<std::string> openedIds;
    unsigned retryWaits = 0;  // waits between two attempts begun
    std::size_t delivered = 0;
    bool allDelivered = false;
};

// Sessions made by the factory follow the run installed here.
void UseMadeRun(MadeRun* run);
std::unique_ptr<CaptureSession> CreateMadeSession();
