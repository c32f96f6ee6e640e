/*
 * Collects pieces in one byte buffer until Take hands them out as a packet. The first Add after a
 * Take clears the buffer, so a taken packet's data stays valid until then.
 */
#include "audio/PacketJoiner.h"

PacketJoiner::PacketJoiner(std::size_t frameBytes, std::uint32_t minFrames, std::uint32_t maxFrames)
    : frameBytes_(frameBytes),
      minBytes_(frameBytes * minFrames),
      maxBytes_(frameBytes * maxFrames) {}

void PacketJoiner::Add(const void* data, std::size_t bytes) {
    if (taken_) Clear();
    if (data == nullptr) {
        // A hole grows the buffer with zeros but leaves onlyHoles_ set, so a packet made of holes
        // alone is reported silent with null data.
        bytes_.resize(bytes_.size() + bytes, 0);
        return;
    }
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + bytes);
    onlyHoles_ = false;
}

bool PacketJoiner::Take(CapturePacket& packet) {
    if (taken_ || bytes_.empty() || bytes_.size() < minBytes_) return false;
    taken_ = true;
    packet.frames = static_cast<std::uint32_t>(bytes_.size() / frameBytes_);
    packet.silent = onlyHoles_;
    packet.data = onlyHoles_ ? nullptr : bytes_.data();
    return true;
}

void PacketJoiner::Clear() {
    bytes_.clear();
    onlyHoles_ = true;
    taken_ = false;
}
