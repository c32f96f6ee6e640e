#include "audio/CaptureEngine.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <system_error>
#include <utility>

#include "audio/AttemptLog.h"
#include "audio/LoudnessRise.h"
#include "audio/PacketLevels.h"
#include "common/ThreadName.h"
#include "log/Log.h"

namespace {

// How often a session that has to look for packets by itself looks at its stream.
constexpr unsigned kPollPeriodMs = 10;
constexpr auto kStopWait = std::chrono::milliseconds(5000);

// A log line, formatted now and logged when its attempt's outcome is known.
__attribute__((format(printf, 1, 2))) std::string Formatted(const char* format, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

CaptureEngine::CaptureEngine(Logger& log, CaptureSessionFactory factory, unsigned retryPeriod)
    : log(log), sessionFactory(factory), retryPeriodMs(retryPeriod) {}

CaptureEngine::~CaptureEngine() {
    Stop();
}

bool CaptureEngine::Start(const char* id, bool input) {
    if (running) return true;
    // A thread that ended by itself is still to be joined before another can take its place.
    Stop();

    deviceId = id != nullptr ? id : "";
    captureInput = input;
    {
        ScopedLock<Mutex> guard(lock);
        ResetSamples();
        sampleRate = 0;
    }

    captureSession = sessionFactory();
    if (!captureSession) {
        log.Print(LogLevel::kError, "WasapiCapture: Failed to create stop event\n");
        return false;
    }

    running = true;
    const unsigned run = ++currentRun;
    std::promise<void> ended;
    threadEnded = ended.get_future();
    try {
        threadHandle = std::thread([this, run, ended = std::move(ended)]() mutable {
            NameThisThread(kThreadName);
            CaptureThread(run);
            ended.set_value();
        });
    } catch (const std::system_error&) {
        log.Print(LogLevel::kError, "WasapiCapture: Failed to start capture thread\n");
        running = false;
        threadEnded = {};
        captureSession.reset();
        return false;
    }
    return true;
}

void CaptureEngine::Stop() {
    if (!threadHandle.joinable()) return;
    captureSession->RequestStop();
    // The thread reacts to the request within one wait; should it still be busy (a log
    // listener that blocks, say), it is waited for without a limit: it uses this object to the
    // end, so it must not outlive Stop.
    if (threadEnded.wait_for(kStopWait) != std::future_status::ready) {
        log.Print(LogLevel::kWarning,
                  "WasapiCapture: Capture thread did not end within 5000 ms, waiting for it\n");
    }
    threadHandle.join();
    threadEnded = {};
    captureSession.reset();
    running = false;
}

bool CaptureEngine::PopLevels(float& left, float& right) {
    ScopedLock<Mutex> guard(lock);
    return levelFifo.Pop(left, right);
}

std::uint32_t CaptureEngine::GetLatestSamples(float* destination, std::uint32_t maxCount,
                                              std::uint32_t& rate, std::uint64_t& serial) {
    ScopedLock<Mutex> guard(lock);
    rate = sampleRate;
    serial = samplesBeforeReset + sampleRing.Serial();
    return sampleRing.CopyLatest(destination, maxCount);
}

void CaptureEngine::ResetSamples() {
    samplesBeforeReset += sampleRing.Serial();
    sampleRing.Reset();
}

struct CaptureEngine::Attempt {
    explicit Attempt(Logger& log) : log(log) {}
    AttemptLog log;
    unsigned run = 0;
    // Once the configured endpoint has been opened, retries wait for that one: a chosen device
    // is never silently swapped for another.
    bool deviceOpened = false;
    // The last report, so that only changes are reported.
    CaptureState reported = CaptureState::Stopped;
    std::string reportedReason;
};

void CaptureEngine::Report(Attempt& attempt, CaptureState state, const std::string& reason) {
    if (state == attempt.reported && reason == attempt.reportedReason) return;
    attempt.reported = state;
    attempt.reportedReason = reason;
    if (reportHandler) reportHandler(CaptureReport{attempt.run, state, reason});
}

void CaptureEngine::CaptureThread(unsigned run) {
    log.Print(LogLevel::kDebug, "WasapiCapture: Starting capture thread\n");
    CaptureSession& session = *captureSession;
    Attempt attempt(log);
    attempt.run = run;
    Report(attempt, CaptureState::Starting);

    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point began = Clock::now();
        std::string reason;
        bool defaultChanged = false;
        const CaptureState waitIn = CaptureOnce(attempt, reason, defaultChanged);
        if (session.StopRequested()) break;
        // Nothing failed: the new default is opened at once.
        if (defaultChanged) continue;
        if (waitIn != attempt.reported) {
            log.Print(LogLevel::kWarning,
                      waitIn == CaptureState::WaitingForServer
                          ? "WasapiCapture: Waiting for the sound server, retrying every %u ms\n"
                          : "WasapiCapture: Waiting for the device, retrying every %u ms\n",
                      retryPeriodMs);
        }
        Report(attempt, waitIn, reason);
        // Attempts start one retry period apart; one that took longer is followed at once.
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
        const unsigned wait =
            spent >= retryPeriodMs ? 0u : retryPeriodMs - static_cast<unsigned>(spent);
        if (session.WaitForStop(wait)) break;
    }
    attempt.log.Failed();

    running = false;
    Report(attempt, CaptureState::Stopped);
    log.Print(LogLevel::kDebug, "WasapiCapture: Capture thread exiting\n");
}

CaptureState CaptureEngine::CaptureOnce(Attempt& attempt, std::string& reason,
                                        bool& defaultChanged) {
    CaptureSession& session = *captureSession;
    std::string error;
    defaultChanged = false;
    // A step cut short by Stop has not failed: it is left without a message.
    auto failed = [&](const char* format) {
        if (!session.StopRequested()) {
            attempt.log.Add(LogLevel::kWarning, Formatted(format, error.c_str()));
        }
    };

    if (!session.Connect(error)) {
        failed("WasapiCapture: Connecting to the sound server failed: %s\n");
    } else if (OpenEndpoint(attempt, error)) {
        const WaveFormat format = session.Format();
        attempt.log.Add(
            LogLevel::kDebug,
            Formatted("WasapiCapture: Format: %u Hz, %u channels, %u bits, tag=0x%04X\n",
                      format.nSamplesPerSec, unsigned{format.nChannels},
                      unsigned{format.wBitsPerSample}, unsigned{format.wFormatTag}));
        {
            // Samples from before an interruption do not belong to the new stream.
            ScopedLock<Mutex> guard(lock);
            sampleRate = format.nSamplesPerSec;
            ResetSamples();
        }
        if (!session.CreateStream(error)) {
            failed("WasapiCapture: Creating the record stream failed: %s\n");
        } else if (!session.StartStream(error)) {
            failed("WasapiCapture: Starting the record stream failed: %s\n");
        } else {
            attempt.log.Add(
                LogLevel::kInfo,
                Formatted("WasapiCapture: %s capture started, %u Hz, %u channels, %u bits\n",
                          captureInput ? "Input" : "Loopback", format.nSamplesPerSec,
                          unsigned{format.nChannels}, unsigned{format.wBitsPerSample}));
            attempt.log.Succeeded();
            Report(attempt, CaptureState::Capturing);
            if (CaptureLoop(format, error)) {
                log.Print(LogLevel::kInfo,
                          "WasapiCapture: The default device changed, opening it instead\n");
                defaultChanged = true;
            }
        }
        session.StopStream();
    }
    const bool serverAnswers = session.Connected();
    session.Disconnect();
    attempt.log.Failed();
    reason = error;
    return serverAnswers ? CaptureState::WaitingForDevice : CaptureState::WaitingForServer;
}

bool CaptureEngine::OpenEndpoint(Attempt& attempt, std::string& error) {
    CaptureSession& session = *captureSession;
    AttemptLog& attemptLog = attempt.log;
    if (!deviceId.empty()) {
        if (session.OpenDevice(deviceId, captureInput, error)) {
            attempt.deviceOpened = true;
            return true;
        }
        if (session.StopRequested()) return false;
        if (attempt.deviceOpened) {
            attemptLog.Add(LogLevel::kWarning,
                           Formatted("WasapiCapture: GetDevice(%s) failed: %s, waiting for it\n",
                                     deviceId.c_str(), error.c_str()));
            return false;
        }
        attemptLog.Add(
            LogLevel::kWarning,
            Formatted("WasapiCapture: GetDevice(%s) failed: %s, falling back to default\n",
                      deviceId.c_str(), error.c_str()));
    }
    if (session.OpenDefaultDevice(captureInput, error)) return true;
    if (session.StopRequested()) return false;
    attemptLog.Add(
        LogLevel::kWarning,
        Formatted("WasapiCapture: GetDefaultAudioEndpoint failed: %s, falling back to first active "
                  "device\n",
                  error.c_str()));
    if (session.OpenFirstDevice(captureInput)) return true;
    if (session.StopRequested()) return false;
    attemptLog.Add(LogLevel::kWarning, "WasapiCapture: No active device found\n");
    error = "No active device found";
    return false;
}

bool CaptureEngine::CaptureLoop(const WaveFormat& format, std::string& error) {
    CaptureSession& session = *captureSession;
    LoudnessRise rise;
    for (;;) {
        const WaitOutcome waited = session.Wait(kPollPeriodMs, error);
        if (waited == WaitOutcome::Stop) return false;
        if (waited == WaitOutcome::DefaultChanged) return true;
        if (waited == WaitOutcome::Failed) {
            log.Print(LogLevel::kWarning, "WasapiCapture: Capture stream failed: %s\n",
                      error.c_str());
            return false;
        }
        // Every pending packet is taken on each wake-up, and the consumer is told once.
        std::uint64_t framesTaken = 0;
        double squares = 0.0;
        for (;;) {
            CapturePacket packet;
            const PacketOutcome taken = session.NextPacket(packet, error);
            if (taken == PacketOutcome::None) break;
            if (taken == PacketOutcome::Failed) {
                log.Print(LogLevel::kWarning, "WasapiCapture: GetBuffer failed: %s\n",
                          error.c_str());
                return false;
            }
            squares += ProcessPacket(packet, format);
            framesTaken += packet.frames;
            if (!session.ReleasePacket(error)) {
                log.Print(LogLevel::kWarning, "WasapiCapture: ReleaseBuffer failed: %s\n",
                          error.c_str());
                return false;
            }
        }
        const bool louder = rise.Rose(squares, framesTaken);
        if (framesTaken > 0 && packetHandler && format.nSamplesPerSec > 0) {
            packetHandler(std::chrono::microseconds(framesTaken * 1000000 / format.nSamplesPerSec),
                          louder);
        }
    }
}

double CaptureEngine::ProcessPacket(const CapturePacket& packet, const WaveFormat& format) {
    const bool withLevels = levelsWanted;
    PacketLevels levels;
    if (withLevels && !packet.silent)
        levels = ComputePacketLevels(packet.data, packet.frames, format);
    // The log takes a lock of its own, so it is called only while the engine's is not held.
    if (levels.unsupportedFormat) {
        log.Print(LogLevel::kError, "WasapiCapture: Unsupported RMS format: tag=0x%04X, bits=%u\n",
                  unsigned{format.wFormatTag}, unsigned{format.wBitsPerSample});
    }
    bool queued = true;
    double squares = 0.0;
    {
        ScopedLock<Mutex> guard(lock);
        squares = sampleRing.Append(packet.data, packet.frames, format, packet.silent);
        if (withLevels) queued = levelFifo.Push(levels.left, levels.right);
    }
    ++packetsTaken;
    if (!queued) log.Print(LogLevel::kWarning, "WasapiCapture: FIFO full, cannot write\n");
    return squares;
}
