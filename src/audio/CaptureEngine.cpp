/*
 * Runs capture on a thread of its own. Start creates a session and launches CaptureThread, which
 * repeats CaptureOnce (connect, open an endpoint, create and start a stream, then CaptureLoop)
 * with retry waits until the session's stop request. CaptureLoop passes each packet to
 * ProcessPacket, which fills the sample ring and the level queue under `lock`; PopLevels and
 * GetLatestSamples take the same lock on the reading side. Attempt carries one run's state across
 * its attempts, and Report sends only changes. Stop joins the thread before the session is
 * destroyed.
 */
#include "audio/CaptureEngine.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "audio/AttemptLog.h"
#include "audio/CaptureLogTexts.h"
#include "audio/LoudnessRise.h"
#include "audio/PacketLevels.h"
#include "common/Formatted.h"
#include "common/ThreadName.h"
#include "log/Log.h"

namespace {

// How often a session that has to look for packets by itself looks at its stream.
constexpr unsigned kPollPeriodMs = 10;
// Stop waits this long before warning, then keeps waiting without a limit.
constexpr auto kStopWait = std::chrono::milliseconds(5000);

}  // namespace

CaptureEngine::CaptureEngine(Logger& log, CaptureSessionFactory factory, unsigned retryPeriod)
    : log(log), sessionFactory(factory), retryPeriodMs(retryPeriod) {}

CaptureEngine::~CaptureEngine() {
    Stop();
}

bool CaptureEngine::Start(const char* id, bool input) {
    // A second Start while a thread runs keeps the old device and direction; the new arguments are
    // ignored.
    if (running) return true;
    // A thread that ended by itself is still to be joined before another can take its place.
    Stop();

    // Null and empty both become an empty id, which OpenEndpoint reads as the default endpoint.
    deviceId = id != nullptr ? id : "";
    captureInput = input;
    {
        ScopedLock<Mutex> guard(lock);
        // ResetSamples folds the ring's count into samplesBeforeReset, so the serial keeps growing
        // across runs.
        ResetSamples();
        sampleRate = 0;
    }

    captureSession = sessionFactory();
    if (!captureSession) {
        log.Print(LogLevel::kError, "%s", texts.sessionNotCreated);
        return false;
    }

    running = true;
    // Incremented before the thread exists, so its first report already carries the number. A
    // Start whose thread then fails to launch still uses up a number.
    const unsigned run = ++currentRun;
    std::promise<void> ended;
    // The promise moves into the thread; its future lets Stop wait with a time limit, which join
    // alone cannot do.
    threadEnded = ended.get_future();
    try {
        threadHandle = std::thread([this, run, ended = std::move(ended)]() mutable {
            NameThisThread(kThreadName);
            CaptureThread(run);
            // Set only once CaptureThread has returned, so a ready future means the run's work is
            // over.
            ended.set_value();
        });
    } catch (const std::system_error&) {
        log.Print(LogLevel::kError, "%sFailed to start capture thread\n", texts.captureTag);
        // Undoes what this Start set, so Stop, finding no joinable thread, does nothing and a
        // later Start begins afresh.
        running = false;
        threadEnded = {};
        captureSession.reset();
        return false;
    }
    return true;
}

void CaptureEngine::Stop() {
    // Whenever the thread is joinable, captureSession is set, so the call below always has a
    // session.
    if (!threadHandle.joinable()) return;
    captureSession->RequestStop();
    // The thread reacts to the request within one wait; should it still be busy (a log
    // listener that blocks, say), it is waited for without a limit: it uses this object to the
    // end, so it must not outlive Stop.
    if (threadEnded.wait_for(kStopWait) != std::future_status::ready) {
        log.Print(LogLevel::kWarning,
                  "%sCapture thread did not end within 5000 ms, waiting for it\n",
                  texts.captureTag);
    }
    threadHandle.join();
    threadEnded = {};
    // Destroyed only after the join, since the thread uses the session to its last step.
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
    // Counts appends since construction: 1000 samples before a reset and 200 after give 1200,
    // never 200.
    serial = samplesBeforeReset + sampleRing.Serial();
    return sampleRing.CopyLatest(destination, maxCount);
}

void CaptureEngine::ResetSamples() {
    samplesBeforeReset += sampleRing.Serial();
    sampleRing.Reset();
}

// One run's state, kept across its attempts on the capture thread's stack.
struct CaptureEngine::Attempt {
    Attempt(Logger& log, const char* tag) : log(log, tag) {}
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
    // Same state and same reason are dropped, so identical failing retries give one report.
    if (state == attempt.reported && reason == attempt.reportedReason) return;
    attempt.reported = state;
    attempt.reportedReason = reason;
    // Read without a lock; the header asks that the handler be set only while no thread runs.
    if (reportHandler) reportHandler(CaptureReport{attempt.run, state, reason});
}

void CaptureEngine::CaptureThread(unsigned run) {
    log.Print(LogLevel::kDebug, "%sStarting capture thread\n", texts.captureTag);
    CaptureSession& session = *captureSession;
    Attempt attempt(log, texts.captureTag);
    attempt.run = run;
    // Starting differs from the initial Stopped, so this first report always goes out.
    Report(attempt, CaptureState::Starting);

    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point began = Clock::now();
        std::string reason;
        bool defaultChanged = false;
        const CaptureState waitIn = CaptureOnce(attempt, reason, defaultChanged);
        // A stop leaves before any waiting state is logged or reported.
        if (session.StopRequested()) break;
        // Nothing failed: the new default is opened at once.
        if (defaultChanged) continue;
        // Logged once per change of waiting state, such as server to device or capturing to
        // waiting, not on each retry.
        if (waitIn != attempt.reported) {
            log.Print(LogLevel::kWarning,
                      waitIn == CaptureState::WaitingForServer
                          ? "%sWaiting for the sound server, retrying every %u ms\n"
                          : "%sWaiting for the device, retrying every %u ms\n",
                      texts.captureTag, retryPeriodMs);
        }
        Report(attempt, waitIn, reason);
        // Attempts start one retry period apart; one that took longer is followed at once.
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
        // With 2000 ms and an attempt of 300 ms the wait is 1700 ms; an attempt of 2500 ms gives
        // 0.
        const unsigned wait =
            spent >= retryPeriodMs ? 0u : retryPeriodMs - static_cast<unsigned>(spent);
        if (session.WaitForStop(wait)) break;
    }
    attempt.log.Failed();

    // Cleared by the thread before its Stopped report, so a Start made afterwards calls Stop to
    // join this thread first.
    running = false;
    Report(attempt, CaptureState::Stopped);
    log.Print(LogLevel::kDebug, "%sCapture thread exiting\n", texts.captureTag);
}

CaptureState CaptureEngine::CaptureOnce(Attempt& attempt, std::string& reason,
                                        bool& defaultChanged) {
    CaptureSession& session = *captureSession;
    std::string error;
    // Reset first, so only a CaptureLoop that returned for a new default sets it.
    defaultChanged = false;
    // A step cut short by Stop has not failed: it is left without a message.
    auto failed = [&](const char* what) {
        if (!session.StopRequested()) {
            attempt.log.Add(LogLevel::kWarning,
                            Formatted("%s%s failed: %s\n", texts.captureTag, what, error.c_str()));
        }
    };

    if (!session.Connect(error)) {
        failed("Connecting to the sound server");
    } else if (OpenEndpoint(attempt, error)) {
        // Read only after OpenEndpoint, as the format belongs to the endpoint that was chosen.
        const WaveFormat format = session.Format();
        attempt.log.Add(LogLevel::kDebug,
                        Formatted("%sFormat: %u Hz, %u channels, %u bits, tag=0x%04X\n",
                                  texts.captureTag, format.sampleRate, unsigned{format.channels},
                                  unsigned{format.bitsPerSample}, unsigned{format.formatTag}));
        {
            // Samples from before an interruption do not belong to the new stream.
            ScopedLock<Mutex> guard(lock);
            // Set before the stream exists, so a reader may see the new rate with an empty ring
            // until packets arrive.
            sampleRate = format.sampleRate;
            ResetSamples();
        }
        if (!session.CreateStream(error)) {
            failed("Creating the record stream");
        } else if (!session.StartStream(error)) {
            failed("Starting the record stream");
        } else {
            attempt.log.Add(
                LogLevel::kInfo,
                Formatted("%s%s capture started, %u Hz, %u channels, %u bits\n", texts.captureTag,
                          captureInput ? "Input" : "Loopback", format.sampleRate,
                          unsigned{format.channels}, unsigned{format.bitsPerSample}));
            // Prints the count of earlier identical failures and this attempt's lines, then
            // forgets the last failure so a later loss is logged in full.
            attempt.log.Succeeded();
            Report(attempt, CaptureState::Capturing);
            if (CaptureLoop(format, error)) {
                log.Print(LogLevel::kInfo, "%sThe default device changed, opening it instead\n",
                          texts.captureTag);
                defaultChanged = true;
            }
        }
        // Reached whenever an endpoint opened, also after a failed CreateStream or StartStream.
        session.StopStream();
    }
    // Read before Disconnect: a connection still standing means the endpoint failed, not the
    // server, and the state becomes WaitingForDevice.
    const bool serverAnswers = session.Connected();
    session.Disconnect();
    // After a success current_ is already empty, so this does nothing; after a failure it prints
    // or counts the attempt's lines.
    attempt.log.Failed();
    reason = error;
    return serverAnswers ? CaptureState::WaitingForDevice : CaptureState::WaitingForServer;
}

bool CaptureEngine::OpenEndpoint(Attempt& attempt, std::string& error) {
    CaptureSession& session = *captureSession;
    AttemptLog& attemptLog = attempt.log;
    // Order: the configured id, then the default, then the first active endpoint; the first
    // success wins.
    if (!deviceId.empty()) {
        if (session.OpenDevice(deviceId, captureInput, error)) {
            attempt.deviceOpened = true;
            return true;
        }
        // A step cut short by a stop request is neither logged nor followed by a fallback.
        if (session.StopRequested()) return false;
        // A failure after an earlier success in this run ends the attempt; before any success it
        // falls back to the default below.
        if (attempt.deviceOpened) {
            attemptLog.Add(LogLevel::kWarning,
                           Formatted(texts.deviceFailedWaiting, deviceId.c_str(), error.c_str()));
            return false;
        }
        attemptLog.Add(LogLevel::kWarning,
                       Formatted(texts.deviceFailedFallingBack, deviceId.c_str(), error.c_str()));
    }
    if (session.OpenDefaultDevice(captureInput, error)) return true;
    if (session.StopRequested()) return false;
    attemptLog.Add(LogLevel::kWarning, Formatted(texts.defaultDeviceFailed, error.c_str()));
    // OpenFirstDevice sets no error text, so `error` keeps the default device's message until it
    // is set below.
    if (session.OpenFirstDevice(captureInput)) return true;
    if (session.StopRequested()) return false;
    attemptLog.Add(LogLevel::kWarning, Formatted("%sNo active device found\n", texts.captureTag));
    // Set so the waiting report carries a reason.
    error = "No active device found";
    return false;
}

bool CaptureEngine::CaptureLoop(const WaveFormat& format, std::string& error) {
    CaptureSession& session = *captureSession;
    // One per stream, so the loudness comparison starts afresh after each reopen.
    LoudnessRise rise;
    for (;;) {
        // Only a Failed wait is logged here; Stop and DefaultChanged return quietly.
        const WaitOutcome waited = session.Wait(kPollPeriodMs, error);
        if (waited == WaitOutcome::Stop) return false;
        if (waited == WaitOutcome::DefaultChanged) return true;
        if (waited == WaitOutcome::Failed) {
            log.Print(LogLevel::kWarning, "%sCapture stream failed: %s\n", texts.captureTag,
                      error.c_str());
            return false;
        }
        // Every pending packet is taken on each wake-up, and the consumer is told once.
        std::uint64_t framesTaken = 0;
        double squares = 0.0;
        for (;;) {
            CapturePacket packet;
            const PacketOutcome taken = session.NextPacket(packet, error);
            // None means the pending packets are drained, and the loop goes back to Wait.
            if (taken == PacketOutcome::None) break;
            if (taken == PacketOutcome::Failed) {
                log.Print(LogLevel::kWarning, texts.readFailed, error.c_str());
                return false;
            }
            // Processed before ReleasePacket, while the packet's data is still valid.
            squares += ProcessPacket(packet, format);
            framesTaken += packet.frames;
            if (!session.ReleasePacket(error)) {
                log.Print(LogLevel::kWarning, texts.releaseFailed, error.c_str());
                return false;
            }
        }
        // Called on every wake-up, even one that brought no frames.
        const bool louder = rise.Rose(squares, framesTaken);
        if (framesTaken > 0 && packetHandler && format.sampleRate > 0) {
            // 480 frames at 48000 Hz give 480 * 1000000 / 48000 = 10000 µs. A sample rate of 0 is
            // skipped by the test above, avoiding a division by zero.
            packetHandler(std::chrono::microseconds(framesTaken * 1000000 / format.sampleRate),
                          louder);
        }
    }
}

double CaptureEngine::ProcessPacket(const CapturePacket& packet, const WaveFormat& format) {
    // Read once, so the level computation and the push agree even if SetLevelsWanted changes the
    // flag meanwhile.
    const bool withLevels = levelsWanted;
    PacketLevels levels;
    // A silent packet still queues a pair when levels are wanted: the one PacketLevels starts
    // with.
    if (withLevels && !packet.silent)
        levels = ComputePacketLevels(packet.data, packet.frames, format);
    // The log takes a lock of its own, so it is called only while the engine's is not held.
    if (levels.unsupportedFormat) {
        log.Print(LogLevel::kError, "%sUnsupported RMS format: tag=0x%04X, bits=%u\n",
                  texts.captureTag, unsigned{format.formatTag}, unsigned{format.bitsPerSample});
    }
    bool queued = true;
    double squares = 0.0;
    {
        ScopedLock<Mutex> guard(lock);
        squares = sampleRing.Append(packet.data, packet.frames, format, packet.silent);
        // Push returns false when the queue is full; the warning waits until the lock is released.
        if (withLevels) queued = levelFifo.Push(levels.left, levels.right);
    }
    // Counted only after the samples are in the ring, as PacketsTaken promises.
    ++packetsTaken;
    if (!queued) log.Print(LogLevel::kWarning, "%sFIFO full, cannot write\n", texts.captureTag);
    return squares;
}
