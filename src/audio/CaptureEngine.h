#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "audio/CaptureLogTexts.h"
#include "audio/CaptureReport.h"
#include "audio/CaptureSession.h"
#include "audio/LevelFifo.h"
#include "audio/SampleRing.h"
#include "audio/WaveFormat.h"
#include "common/Mutex.h"

class Logger;

// Captures one audio endpoint on a thread of its own: a loopback of an output (what the PC
// plays) or an input. Every packet becomes mono samples in a ring of the most recent ones and,
// unless switched off, a level pair in a small queue; the GUI thread reads the ring and drains
// the pairs.
// A failure (the server gone, the endpoint unplugged) does not end the thread: it reports that
// it waits, and tries again every retry period until capture resumes or Stop is called. Each
// change of state goes to the report handler.
class CaptureEngine {
public:
    // The same rhythm as the serial port's re-open.
    static constexpr unsigned kRetryPeriodMs = 2000;
    // The capture thread's name, as top and perf show it.
    static constexpr const char* kThreadName = "audio-capture";

    // Captures through sessions made by `factory`: the platform's sound service
    // (AudioBackend), or made packets in tests. The capture thread logs to `log`, which must
    // outlive it: Stop() (or the destructor) has to come before the log goes.
    CaptureEngine(Logger& log, CaptureSessionFactory factory,
                  unsigned retryPeriodMs = kRetryPeriodMs);
    ~CaptureEngine();

    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Set while no thread runs; called on the capture thread (see CaptureReportHandler).
    void SetReportHandler(CaptureReportHandler handler) { reportHandler = std::move(handler); }
    // Told, on the capture thread, each time new packets have been queued and put in the
    // ring, with the length of the audio they carried and whether they are clearly louder than
    // the packets before them (LoudnessRise). Set while no thread runs.
    using PacketHandler = std::function<void(std::chrono::microseconds length, bool louder)>;
    void SetPacketHandler(PacketHandler handler) { packetHandler = std::move(handler); }

    // Starts the capture thread; true also when it already runs. `deviceId` null or empty
    // means the default endpoint of the direction, whichever it is at each attempt.
    bool Start(const char* deviceId, bool captureInput);
    // The number of the run the last successful Start began; reports carry it.
    unsigned CurrentRun() const { return currentRun; }
    // Stops and joins the thread; nothing when none was started.
    void Stop();
    // Takes the oldest level pair; false when none is queued.
    bool PopLevels(float& left, float& right);
    // Copies the most recent mono samples, oldest first, and reports the sample rate (0 until
    // the thread knows the endpoint's format) and the serial of the newest sample: how many
    // were appended since this engine was made, so it stays put while none arrives and never
    // comes back to an earlier value when a new stream empties the ring.
    std::uint32_t GetLatestSamples(float* destination, std::uint32_t maxCount,
                                   std::uint32_t& sampleRate, std::uint64_t& serial);
    // Whether the capture thread computes a level pair for each packet and queues it; a
    // consumer that only reads samples saves that work. On until switched off.
    void SetLevelsWanted(bool wanted) { levelsWanted = wanted; }
    // How many packets the thread has taken since this engine was made, counted after their
    // samples are in the ring: a count that moves shows a capture that delivers, with or
    // without level pairs.
    std::uint64_t PacketsTaken() const { return packetsTaken; }

private:
    struct Attempt;
    void CaptureThread(unsigned run);
    // One attempt, from connecting to the stream's end; the state to wait in afterwards, unless
    // `defaultChanged` says that the stream ended only to follow a new default.
    CaptureState CaptureOnce(Attempt& attempt, std::string& reason, bool& defaultChanged);
    bool OpenEndpoint(Attempt& attempt, std::string& error);
    // Takes packets until the stream fails or stops; true when it ended for a new default.
    bool CaptureLoop(const WaveFormat& format, std::string& error);
    void Report(Attempt& attempt, CaptureState state, const std::string& reason = {});
    // Returns the sum of the squares of the packet's mono samples.
    double ProcessPacket(const CapturePacket& packet, const WaveFormat& format);
    // Empties the ring for a new stream; called with `lock` held.
    void ResetSamples();

    Logger& log;
    Mutex lock;  // guards levelFifo, sampleRing, samplesBeforeReset and sampleRate
    std::thread threadHandle;
    // The running capture's session with the sound service; its RequestStop() is the stop
    // signal (a flag and a wake-up of the thread's wait). Null when no thread has been started
    // or after Stop.
    std::unique_ptr<CaptureSession> captureSession;
    std::atomic<bool> running = false;
    std::string deviceId;
    bool captureInput = false;
    LevelFifo levelFifo;
    SampleRing sampleRing;
    std::uint64_t samplesBeforeReset = 0;  // appended to the ring before its last Reset
    std::uint32_t sampleRate = 0;
    std::atomic<bool> levelsWanted = true;
    std::atomic<std::uint64_t> packetsTaken = 0;

    CaptureSessionFactory sessionFactory;
    const CaptureLogTexts& texts = PlatformCaptureLogTexts();
    unsigned retryPeriodMs;
    CaptureReportHandler reportHandler;
    PacketHandler packetHandler;
    unsigned currentRun = 0;
    std::future<void> threadEnded;  // ready once the thread has left CaptureThread()
};
