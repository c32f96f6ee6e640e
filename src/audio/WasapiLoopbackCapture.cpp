/*
 * Runs capture on a worker thread that connects a session, opens an endpoint, starts a stream and
 * turns each packet into a level pair in a FIFO and mono samples in a ring. Consumers read both
 * under the shared lock through PopLevels and GetLatestSamples. Stop, also run by the destructor,
 * asks the session to stop, joins the thread and drops the session. The thread clears running
 * itself when it ends, so Start can tell a finished thread from a live one.
 */
#include "audio/WasapiLoopbackCapture.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "audio/PacketLevels.h"
#include "log/Log.h"

namespace {

// The thread waits at most this long between two looks at the stream.
constexpr unsigned kPollPeriodMs = 10;
// Only how long Stop waits before logging; after that it keeps waiting for the join.
constexpr auto kStopWait = std::chrono::milliseconds(5000);

}  // namespace

WasapiLoopbackCapture::WasapiLoopbackCapture(CaptureSessionFactory factory)
    : sessionFactory(factory) {}

WasapiLoopbackCapture::~WasapiLoopbackCapture() {
    Stop();
}

bool WasapiLoopbackCapture::Start(const char* id, bool input) {
    // While running, a second Start keeps the current device and thread; the new id and input flag
    // are ignored.
    if (running) return true;
    // A thread that ended by itself is still to be joined before another can take its place.
    Stop();

    deviceId = id != nullptr ? id : "";
    captureInput = input;
    {
        ScopedLock<Mutex> guard(lock);
        // Reset under the lock because a reader may be copying samples at the same moment; the
        // rate stays 0 until the thread learns the format.
        sampleRing.Reset();
        sampleRate = 0;
    }

    captureSession = sessionFactory();
    if (!captureSession) {
        CLog::Instance().Print("WasapiCapture: Failed to create stop event\n");
        return false;
    }

    // Set before the thread exists, so the thread's own clearing of it, should it end at once, is
    // never overwritten afterwards.
    running = true;
    // The promise moves into the thread and is fulfilled after CaptureThread returns, which lets
    // Stop wait with a time limit before joining.
    std::promise<void> ended;
    threadEnded = ended.get_future();
    try {
        threadHandle = std::thread([this, ended = std::move(ended)]() mutable {
            CaptureThread();
            ended.set_value();
        });
    } catch (const std::system_error&) {
        CLog::Instance().Print("WasapiCapture: Failed to start capture thread\n");
        running = false;
        threadEnded = {};
        captureSession.reset();
        return false;
    }
    return true;
}

void WasapiLoopbackCapture::Stop() {
    // Returns at once when no thread was started or it was already joined, so the destructor's
    // call after a Stop does nothing.
    if (!threadHandle.joinable()) return;
    captureSession->RequestStop();
    // The thread reacts to the request within one wait; should it still be busy (a log
    // listener that blocks, say), it is waited for without a limit: it uses this object to the
    // end, so it must not outlive Stop.
    if (threadEnded.wait_for(kStopWait) != std::future_status::ready) {
        CLog::Instance().Print(
            "WasapiCapture: Capture thread did not end within 5000 ms, waiting for it\n");
    }
    threadHandle.join();
    threadEnded = {};
    captureSession.reset();
    running = false;
}

bool WasapiLoopbackCapture::PopLevels(float& left, float& right) {
    ScopedLock<Mutex> guard(lock);
    return levelFifo.Pop(left, right);
}

std::uint32_t WasapiLoopbackCapture::GetLatestSamples(float* destination, std::uint32_t maxCount,
                                                      std::uint32_t& rate) {
    ScopedLock<Mutex> guard(lock);
    // Rate and samples are read under one lock so that they belong to the same stream; rate 0
    // means the format is not known yet.
    rate = sampleRate;
    return sampleRing.CopyLatest(destination, maxCount);
}

void WasapiLoopbackCapture::CaptureThread() {
    CLog& log = CLog::Instance();
    log.Print("WasapiCapture: Starting capture thread\n");
    CaptureSession& session = *captureSession;
    std::string error;

    // A step cut short by Stop has not failed: it is left without a message.
    auto failed = [&](const char* format) {
        // error is captured by reference, so the message carries the text the failing step just
        // wrote into it.
        if (!session.StopRequested()) log.Print(format, error.c_str());
    };

    if (!session.Connect(error)) {
        failed("WasapiCapture: Connecting to the sound server failed: %s\n");
    } else if (OpenEndpoint(error)) {
        const WaveFormat format = session.Format();
        log.Print("WasapiCapture: Format: %u Hz, %u channels, %u bits, tag=0x%04X\n",
                  format.nSamplesPerSec, unsigned{format.nChannels},
                  unsigned{format.wBitsPerSample}, unsigned{format.wFormatTag});
        {
            ScopedLock<Mutex> guard(lock);
            sampleRate = format.nSamplesPerSec;
        }
        if (!session.CreateStream(error)) {
            failed("WasapiCapture: Creating the record stream failed: %s\n");
        } else if (!session.StartStream(error)) {
            failed("WasapiCapture: Starting the record stream failed: %s\n");
        } else {
            log.Print("WasapiCapture: %s capture started, %u Hz, %u channels, %u bits\n",
                      captureInput ? "Input" : "Loopback", format.nSamplesPerSec,
                      unsigned{format.nChannels}, unsigned{format.wBitsPerSample});
            CaptureLoop(format);
        }
        // Reached once an endpoint is open, whether or not the stream was created or started.
        session.StopStream();
    }
    session.Disconnect();

    // Cleared by the thread itself so that Start sees a thread that ended on its own and joins it
    // before starting another.
    running = false;
    log.Print("WasapiCapture: Capture thread exiting\n");
}

bool WasapiLoopbackCapture::OpenEndpoint(std::string& error) {
    CaptureSession& session = *captureSession;
    CLog& log = CLog::Instance();
    // Tries the named device, then the default, then the first active one; a pending stop after
    // any failure ends the search without a log line.
    if (!deviceId.empty()) {
        if (session.OpenDevice(deviceId, captureInput, error)) return true;
        if (session.StopRequested()) return false;
        log.Print("WasapiCapture: GetDevice(%s) failed: %s, falling back to default\n",
                  deviceId.c_str(), error.c_str());
    }
    if (session.OpenDefaultDevice(captureInput, error)) return true;
    if (session.StopRequested()) return false;
    log.Print(
        "WasapiCapture: GetDefaultAudioEndpoint failed: %s, falling back to first active "
        "device\n",
        error.c_str());
    if (session.OpenFirstDevice(captureInput)) return true;
    if (session.StopRequested()) return false;
    log.Print("WasapiCapture: No active device found\n");
    return false;
}

void WasapiLoopbackCapture::CaptureLoop(const WaveFormat& format) {
    CaptureSession& session = *captureSession;
    CLog& log = CLog::Instance();
    std::string error;
    for (;;) {
        // Only Stop and Failed end the loop; any other outcome, such as DefaultChanged, drains the
        // pending packets like a ready stream.
        const WaitOutcome waited = session.Wait(kPollPeriodMs, error);
        if (waited == WaitOutcome::Stop) return;
        if (waited == WaitOutcome::Failed) {
            log.Print("WasapiCapture: Capture stream failed: %s\n", error.c_str());
            return;
        }
        // Every pending packet is taken on each wake-up.
        for (;;) {
            CapturePacket packet;
            const PacketOutcome taken = session.NextPacket(packet, error);
            if (taken == PacketOutcome::None) break;
            if (taken == PacketOutcome::Failed) {
                log.Print("WasapiCapture: GetBuffer failed: %s\n", error.c_str());
                return;
            }
            ProcessPacket(packet, format);
            if (!session.ReleasePacket(error)) {
                log.Print("WasapiCapture: ReleaseBuffer failed: %s\n", error.c_str());
                return;
            }
        }
    }
}

void WasapiLoopbackCapture::ProcessPacket(const CapturePacket& packet, const WaveFormat& format) {
    PacketLevels levels;
    // A silent packet keeps zero levels and its data is never read, as it may be null.
    if (!packet.silent) levels = ComputePacketLevels(packet.data, packet.frames, format);
    // The log takes a lock of its own, so it is called only while the engine's is not held.
    if (levels.unsupportedFormat) {
        CLog::Instance().Print("WasapiCapture: Unsupported RMS format: tag=0x%04X, bits=%u\n",
                               unsigned{format.wFormatTag}, unsigned{format.wBitsPerSample});
    }
    {
        ScopedLock<Mutex> guard(lock);
        // Appended even for silent packets, which add zeros so the ring keeps pace with the
        // stream.
        sampleRing.Append(packet.data, packet.frames, format, packet.silent);
    }
    // The level is pushed under a second hold of the lock, and the full-FIFO message is logged
    // only after it is released.
    bool queued;
    {
        ScopedLock<Mutex> guard(lock);
        queued = levelFifo.Push(levels.left, levels.right);
    }
    if (!queued) CLog::Instance().Print("WasapiCapture: FIFO full, cannot write\n");
}
