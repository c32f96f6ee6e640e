#include "audio/linux/PulseCaptureSession.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/PacketJoiner.h"
#include "audio/linux/CaptureFragment.h"
#include "audio/linux/PulseConnection.h"
#include "audio/linux/PulseQueries.h"

namespace {

constexpr const char* kStreamName = "Pixtrel audio capture";
// The loop wakes when a fragment arrives, when the server goes away or sends news, and on a
// stop request; a shorter timer would only wake the thread for nothing.
constexpr unsigned kIdleWaitMs = 1000;
// Packet lengths: a level needs a few periods of a low tone, and a backlog (after the thread
// was held up) is handed on in several packets.
constexpr pa_usec_t kMinPacketUs = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kMaxPacketUs = 100 * PA_USEC_PER_MSEC;

class PulseCaptureSession final : public CaptureSession {
public:
    bool Valid() const { return connection_.Valid(); }

    void RequestStop() override { connection_.RequestStop(); }
    bool StopRequested() const override { return connection_.StopRequested(); }

    bool Connect(std::string& error) override { return connection_.Connect(error); }
    bool Connected() const override { return connection_.Connected(); }
    bool WaitForStop(unsigned timeoutMs) override { return connection_.WaitForStop(timeoutMs); }

    bool OpenDevice(const std::string& id, bool input, std::string& error) override {
        followDefault_ = false;
        input_ = input;
        PulseEndpoint endpoint;
        if (input) {
            if (!GetSource(connection_, id, endpoint, error)) return false;
            // The monitors are what loopback records; as an input they are no device.
            if (endpoint.isMonitor) {
                error = pa_strerror(PA_ERR_NOENTITY);
                return false;
            }
            return Choose(endpoint, endpoint.name);
        }
        if (!GetSink(connection_, id, endpoint, error)) return false;
        return Choose(endpoint, endpoint.monitorSource);
    }

    bool OpenDefaultDevice(bool input, std::string& error) override {
        std::string defaultSink;
        std::string defaultSource;
        if (!GetDefaults(connection_, defaultSink, defaultSource, error)) return false;
        const std::string& name = input ? defaultSource : defaultSink;
        if (name.empty()) {
            error = pa_strerror(PA_ERR_NOENTITY);
            return false;
        }
        if (!OpenDevice(name, input, error)) return false;
        followDefault_ = true;
        defaultName_ = name;
        return true;
    }

    bool OpenFirstDevice(bool input) override {
        followDefault_ = false;
        std::string error;
        std::vector<PulseEndpoint> endpoints;
        if (!input) {
            if (!ListSinks(connection_, endpoints, error) || endpoints.empty()) return false;
            return Choose(endpoints.front(), endpoints.front().monitorSource);
        }
        if (!ListSources(connection_, endpoints, error)) return false;
        for (const PulseEndpoint& endpoint : endpoints) {
            if (!endpoint.isMonitor) return Choose(endpoint, endpoint.name);
        }
        return false;
    }

    // Always 32-bit float at the endpoint's own rate and channel count: the server converts,
    // and the engine's float path takes it as it stands.
    WaveFormat Format() const override {
        WaveFormat format;
        format.formatTag = kWaveFormatIeeeFloat;
        format.channels = sampleSpec_.channels;
        format.sampleRate = sampleSpec_.rate;
        format.bitsPerSample = 32;
        return format;
    }

    bool CreateStream(std::string& error) override {
        const pa_channel_map* map =
            pa_channel_map_valid(&channelMap_) != 0 && channelMap_.channels == sampleSpec_.channels
                ? &channelMap_
                : nullptr;
        joiner_.emplace(pa_frame_size(&sampleSpec_), Frames(kMinPacketUs), Frames(kMaxPacketUs));
        stream_ = pa_stream_new(connection_.Context(), kStreamName, &sampleSpec_, map);
        if (stream_ == nullptr) {
            error = connection_.LastError();
            return false;
        }
        return true;
    }

    bool StartStream(std::string& error) override {
        std::string serverName;
        if (!GetServerName(connection_, serverName, error)) return false;
        const auto fragment = CaptureFragmentFor(serverName);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(-1);
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(
            pa_usec_to_bytes(fragment.count() * PA_USEC_PER_MSEC, &sampleSpec_));
        // DONT_MOVE: when the endpoint goes away the stream ends, as a capture of an unplugged
        // device does, instead of silently recording another one.
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream_, sourceName_.c_str(), &attributes, flags) < 0) {
            error = connection_.LastError();
            return false;
        }
        if (!connection_.RunUntil(
                [this] {
                    const pa_stream_state_t state = pa_stream_get_state(stream_);
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                },
                PulseConnection::kReplyTimeoutMs, error) ||
            !StreamReady(error))
            return false;
        if (followDefault_) WatchDefault();
        return true;
    }

    WaitOutcome Wait(unsigned /*pollPeriodMs*/, std::string& error) override {
        if (StopRequested()) return WaitOutcome::Stop;
        // What came with the first message is taken in the same wake-up: the server sends a
        // fragment in several messages, one right after another.
        if (!connection_.RunOnce(kIdleWaitMs, error) || !connection_.RunPending(error))
            return WaitOutcome::Failed;
        if (StopRequested()) return WaitOutcome::Stop;
        if (!StreamReady(error)) return WaitOutcome::Failed;
        return defaultChanged_ ? WaitOutcome::DefaultChanged : WaitOutcome::Ready;
    }

    // Every piece the stream holds goes into the joiner and is dropped at once, so
    // ReleasePacket has nothing left to do.
    PacketOutcome NextPacket(CapturePacket& packet, std::string& error) override {
        while (!joiner_->Full()) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream_, &data, &bytes) < 0) {
                error = connection_.LastError();
                return PacketOutcome::Failed;
            }
            if (bytes == 0) break;
            // A hole (no data, but a length) is a stretch of silence; either way the piece
            // must be dropped after use.
            joiner_->Add(data, bytes);
            if (pa_stream_drop(stream_) < 0) {
                error = connection_.LastError();
                return PacketOutcome::Failed;
            }
        }
        return joiner_->Take(packet) ? PacketOutcome::Packet : PacketOutcome::None;
    }

    bool ReleasePacket(std::string& /*error*/) override { return true; }

    void StopStream() override {
        if (stream_ == nullptr) return;
        if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    void Disconnect() override {
        StopStream();
        connection_.Disconnect();
        defaultChanged_ = false;
    }

    ~PulseCaptureSession() override { Disconnect(); }

private:
    // The stream keeps PA_STREAM_DONT_MOVE; opened as the default, it follows a new default by
    // ending (DefaultChanged), so that the engine opens the new one. The server tells every
    // change of its defaults as a change of the server object.
    void WatchDefault() {
        pa_context* context = connection_.Context();
        pa_context_set_subscribe_callback(context, OnServerEvent, this);
        pa_operation* operation =
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr);
        if (operation != nullptr) pa_operation_unref(operation);
    }

    static void OnServerEvent(pa_context* context, pa_subscription_event_type_t, std::uint32_t,
                              void* userdata) {
        pa_operation* operation = pa_context_get_server_info(context, OnServerInfo, userdata);
        if (operation != nullptr) pa_operation_unref(operation);
    }

    static void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* session = static_cast<PulseCaptureSession*>(userdata);
        if (info == nullptr || !session->followDefault_) return;
        const char* name = session->input_ ? info->default_source_name : info->default_sink_name;
        if (name != nullptr && session->defaultName_ != name) session->defaultChanged_ = true;
    }

    bool Choose(const PulseEndpoint& endpoint, const std::string& sourceName) {
        sourceName_ = sourceName;
        sampleSpec_.format = PA_SAMPLE_FLOAT32NE;
        sampleSpec_.rate = endpoint.sampleSpec.rate;
        sampleSpec_.channels = endpoint.sampleSpec.channels;
        channelMap_ = endpoint.channelMap;
        return true;
    }

    std::uint32_t Frames(pa_usec_t length) const {
        return static_cast<std::uint32_t>(sampleSpec_.rate * length / PA_USEC_PER_SEC);
    }

    bool StreamReady(std::string& error) const {
        if (connection_.ContextFailed() || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            error = connection_.LastError();
            return false;
        }
        return true;
    }

    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    bool input_ = false;
    bool followDefault_ = false;
    std::string defaultName_;
    bool defaultChanged_ = false;
    std::string sourceName_;
    pa_sample_spec sampleSpec_{};
    pa_channel_map channelMap_{};
    std::optional<PacketJoiner> joiner_;
};

}  // namespace

std::unique_ptr<CaptureSession> CreatePulseCaptureSession() {
    auto session = std::make_unique<PulseCaptureSession>();
    if (!session->Valid()) return nullptr;
    return session;
}
