#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/WaveFormat.h"

// One packet as the audio service hands it over; valid until ReleasePacket().
struct CapturePacket {
    const void* data = nullptr;
    std::uint32_t frames = 0;
    bool silent = false;  // a gap in the stream: `frames` frames of silence, data may be null
};

// DefaultChanged: the endpoint was opened as the default of its direction, and the default is
// now another one; the capture is to be opened again.
enum class WaitOutcome { Ready, Stop, Failed, DefaultChanged };
enum class PacketOutcome { Packet, None, Failed };

// The platform's side of one capture run. Created on the GUI thread by Start, used by the
// capture thread alone (apart from RequestStop) and destroyed after that thread has ended.
// Every failing step returns false or Failed and sets `error` to the service's error text.
// A run makes one attempt after another (Connect ... Disconnect) until it is stopped.
class CaptureSession {
public:
    virtual ~CaptureSession() = default;

    // Any thread: makes the capture thread leave any wait at once, now or at its next one.
    virtual void RequestStop() = 0;
    virtual bool StopRequested() const = 0;

    virtual bool Connect(std::string& error) = 0;
    // True while the connection made by Connect still stands: a failure after it is the
    // endpoint's, not the server's.
    virtual bool Connected() const = 0;
    // Endpoint choice: a render endpoint (its loopback) unless `input`; the first that
    // succeeds is the one the stream records from.
    virtual bool OpenDevice(const std::string& id, bool input, std::string& error) = 0;
    virtual bool OpenDefaultDevice(bool input, std::string& error) = 0;
    virtual bool OpenFirstDevice(bool input) = 0;
    // The chosen endpoint's format as packets will carry it.
    virtual WaveFormat Format() const = 0;
    virtual bool CreateStream(std::string& error) = 0;
    virtual bool StartStream(std::string& error) = 0;
    // Waits for packets or a stop request. A session that has to look for packets by itself
    // returns after pollPeriodMs at the latest; one that its stream wakes when packets arrive
    // may wait longer, as waking for nothing only costs CPU.
    virtual WaitOutcome Wait(unsigned pollPeriodMs, std::string& error) = 0;
    virtual PacketOutcome NextPacket(CapturePacket& packet, std::string& error) = 0;
    virtual bool ReleasePacket(std::string& error) = 0;
    virtual void StopStream() = 0;
    // Leaves the service; the last call of an attempt.
    virtual void Disconnect() = 0;
    // Between attempts: waits up to timeoutMs; true when a stop request ended the wait.
    virtual bool WaitForStop(unsigned timeoutMs) = 0;
};

// Null when the session's resources cannot be created.
using CaptureSessionFactory = std::unique_ptr<CaptureSession> (*)();
