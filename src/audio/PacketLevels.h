#pragma once

#include <cstdint>

#include "audio/WaveFormat.h"

// Linear RMS of the first and the second channel over one packet.
struct PacketLevels {
    float left = 0.0f;
    float right = 0.0f;
    // The packet's format has no level computation; the caller reports it.
    bool unsupportedFormat = false;
};

PacketLevels ComputePacketLevels(const void* data, std::uint32_t frames, const WaveFormat& format);
