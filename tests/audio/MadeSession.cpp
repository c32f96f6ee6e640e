/*
 * Implements a CaptureSession whose behaviour is scripted by a MadeRun that the test owns and can
 * change while capture runs. UseMadeRun stores the run in a file-level pointer, and
 * CreateMadeSession builds each session on it. Every session method locks the run's mutex. Each
 * wait uses the run's condition variable with the session's own stop_ flag in its predicate, so
 * RequestStop ends a blocked Connect, WaitForStop or Wait. Packets are handed out in order by the
 * delivered index. Running past the last packet sets allDelivered, which is what WaitDelivered
 * waits for.
 */
#include "MadeSession.h"

#include <chrono>
#include <utility>

namespace {

// Null until UseMadeRun is called; with no run installed, CreateMadeSession returns null.
MadeRun* currentRun = nullptr;

class MadeSession final : public CaptureSession {
public:
    explicit MadeSession(MadeRun& run) : run_(run) {}

    // The flag is set under the run's mutex before notifying, so a waiter that is checking its
    // predicate cannot miss the stop.
    void RequestStop() override {
        {
            std::lock_guard<std::mutex> guard(run_.mutex);
            stop_ = true;
        }
        run_.changed.notify_all();
    }

    bool StopRequested() const override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        return stop_;
    }

    bool Connect(std::string& error) override {
        std::unique_lock<std::mutex> guard(run_.mutex);
        // A stop request is checked before connectFails, so a stopped Connect reports "Stopped"
        // even when connecting would also have failed.
        run_.changed.wait(guard, [this] { return stop_ || !run_.gateClosed; });
        if (stop_) {
            error = "Stopped";
            return false;
        }
        if (run_.connectFails) {
            error = "Connection refused";
            return false;
        }
        return true;
    }

    // This reflects connectFails only, not whether Connect has been called or has succeeded.
    bool Connected() const override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        return !run_.connectFails;
    }

    // Each call counts one wait for RetryWaits and wakes other waiters. It returns true only if a
    // stop is requested within the time-out.
    bool WaitForStop(unsigned timeoutMs) override {
        std::unique_lock<std::mutex> guard(run_.mutex);
        ++run_.retryWaits;
        run_.changed.notify_all();
        return run_.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [this] { return stop_; });
    }

    // Every id asked for is recorded, including unknown ones, so a test can check which ids the
    // engine tried and in what order.
    bool OpenDevice(const std::string& id, bool, std::string& error) override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        run_.openedIds.push_back(id);
        for (const std::string& known : run_.knownIds) {
            if (known == id) return true;
        }
        error = "No such entity";
        return false;
    }

    bool OpenDefaultDevice(bool, std::string& error) override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        if (run_.hasDefault) return true;
        error = "No such entity";
        return false;
    }

    bool OpenFirstDevice(bool) override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        return run_.hasFirst;
    }
    WaveFormat Format() const override { return run_.format; }
    bool CreateStream(std::string&) override { return true; }
    bool StartStream(std::string&) override { return true; }

    // Stop is checked before failure, so a stop requested during the wait always wins. A failure
    // set through failAfterPackets happens only once the packets have run out.
    WaitOutcome Wait(unsigned pollPeriodMs, std::string& error) override {
        std::unique_lock<std::mutex> guard(run_.mutex);
        run_.changed.wait_for(guard, std::chrono::milliseconds(pollPeriodMs),
                              [this] { return stop_; });
        if (stop_) return WaitOutcome::Stop;
        if (run_.streamFails || (run_.failAfterPackets && run_.allDelivered)) {
            error = "Connection terminated";
            return WaitOutcome::Failed;
        }
        return WaitOutcome::Ready;
    }

    // Once the packets are exhausted, each call reports None and sets allDelivered again.
    PacketOutcome NextPacket(CapturePacket& packet, std::string&) override {
        std::lock_guard<std::mutex> guard(run_.mutex);
        if (run_.delivered >= run_.packets.size()) {
            run_.allDelivered = true;
            run_.changed.notify_all();
            return PacketOutcome::None;
        }
        const MadePacket& made = run_.packets[run_.delivered++];
        // The data pointer points into the deque element. Appending to a std::deque keeps
        // references to existing elements valid, so Feed may run while the engine still holds this
        // pointer. A packet with no bytes is handed over with null data.
        packet.data = made.bytes.empty() ? nullptr : made.bytes.data();
        packet.frames = made.frames;
        packet.silent = made.silent;
        return PacketOutcome::Packet;
    }

    bool ReleasePacket(std::string&) override { return true; }
    void StopStream() override {}
    void Disconnect() override {}

private:
    MadeRun& run_;
    bool stop_ = false;
};

}  // namespace

void MadeRun::CloseGate() {
    std::lock_guard<std::mutex> guard(mutex);
    gateClosed = true;
}

// Resetting allDelivered makes WaitDelivered wait until NextPacket has run past this packet as
// well.
void MadeRun::Feed(MadePacket packet) {
    std::lock_guard<std::mutex> guard(mutex);
    packets.push_back(std::move(packet));
    allDelivered = false;
}

// The flag is cleared under the lock and the notification is sent afterwards; Connect's predicate
// then sees the gate open.
void MadeRun::OpenGate() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        gateClosed = false;
    }
    changed.notify_all();
}

std::vector<std::string> MadeRun::OpenedIds() const {
    std::lock_guard<std::mutex> guard(mutex);
    return openedIds;
}

// The predicate becomes true only when a NextPacket call finds nothing left. Handing over the last
// packet is therefore not enough; the engine must ask once more. After 10 seconds this gives up
// and returns false.
bool MadeRun::WaitDelivered() const {
    std::unique_lock<std::mutex> guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(10), [this] { return allDelivered; });
}

void UseMadeRun(MadeRun* run) {
    currentRun = run;
}

// A null result stands for a session that cannot be created, whether because no run is installed
// or because refuseSession is set.
std::unique_ptr<CaptureSession> CreateMadeSession() {
    if (currentRun == nullptr || currentRun->refuseSession) return nullptr;
    return std::make_unique<MadeSession>(*currentRun);
}
