#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/CaptureSession.h"

// Joins the pieces a sound server hands over into packets. A server may split one fragment
// into pieces of a few frames, and a level taken from a few frames is far off the sound's:
// a piece shorter than the minimum waits for the next one.
class PacketJoiner {
public:
    PacketJoiner(std::size_t frameBytes, std::uint32_t minFrames, std::uint32_t maxFrames);

    // data null: a hole, `bytes` of silence.
    void Add(const void* data, std::size_t bytes);
    // At the maximum: what the stream still holds goes into later packets.
    bool Full() const { return !taken_ && bytes_.size() >= maxBytes_; }
    // Everything added since the last packet, once it is at least the minimum long; valid
    // until the next Add.
    bool Take(CapturePacket& packet);

private:
    void Clear();

    std::size_t frameBytes_;
    std::size_t minBytes_;
    std::size_t maxBytes_;
    std::vector<std::uint8_t> bytes_;
    bool onlyHoles_ = true;
    bool taken_ = false;
};
