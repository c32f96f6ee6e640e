/*
 * Captures one Windows audio endpoint through WASAPI in shared mode: an input directly, and a
 * render endpoint by loopback. The capture thread calls it in order. Connect joins COM and gets
 * the enumerator, then an Open call picks a device, and Choose activates its IAudioClient and
 * reads its mix format. CreateStream and StartStream set up capture, then Wait and NextPacket or
 * ReleasePacket take turns until a stop or a changed default. StopStream or Disconnect releases
 * the endpoint. RequestStop sets an atomic flag and signals a manual-reset event, so Wait and
 * WaitForStop return at once.
 */
#include "audio/windows/WasapiCaptureSession.h"

// clang-format off
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
// clang-format on

#include <atomic>
#include <cstdio>
#include <string>

#include "audio/windows/ComSupport.h"

namespace {

// While the default endpoint is captured, the thread looks every this many waits (about a
// second) whether the default is still the same endpoint.
constexpr unsigned kWaitsPerDefaultCheck = 100;

EDataFlow FlowOf(bool input) {
    return input ? eCapture : eRender;
}

std::string IdOf(IMMDevice* device) {
    LPWSTR id = nullptr;
    // GetId allocates the string with the COM task allocator, hence CoTaskMemFree. An id that
    // cannot be read gives an empty string.
    if (FAILED(device->GetId(&id)) || id == nullptr) return {};
    std::string text = Utf8FromWide(id);
    CoTaskMemFree(id);
    return text;
}

class WasapiCaptureSession final : public CaptureSession {
public:
    // Manual reset, not signalled at first: once set it stays set, so every later wait also
    // returns at once. A null handle makes Valid false, and the factory then returns null.
    WasapiCaptureSession() : stopEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~WasapiCaptureSession() override {
        // Every COM object is gone already: Disconnect, on the capture thread, ends each
        // attempt.
        if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    }

    bool Valid() const { return stopEvent_ != nullptr; }

    void RequestStop() override {
        stopRequested_ = true;
        SetEvent(stopEvent_);
    }
    bool StopRequested() const override { return stopRequested_; }

    bool Connect(std::string& error) override {
        return EnterWithEnumerator(apartment_, enumerator_, error);
    }

    bool Connected() const override { return static_cast<bool>(enumerator_); }

    bool OpenDevice(const std::string& id, bool input, std::string& error) override {
        // Cleared before any failure, so a device opened by id is never followed as the default.
        followDefault_ = false;
        input_ = input;
        ComRef<IMMDevice> device;
        HRESULT result = enumerator_->GetDevice(WideFromUtf8(id).c_str(), device.Put());
        if (FAILED(result)) {
            error = HresultText(result);
            return false;
        }
        // An endpoint of the other direction is no endpoint of this one, as on any other
        // platform: the id is unknown here.
        ComRef<IMMEndpoint> endpoint;
        EDataFlow flow = eAll;
        result = device->QueryInterface(__uuidof(IMMEndpoint), endpoint.PutVoid());
        if (SUCCEEDED(result)) result = endpoint->GetDataFlow(&flow);
        if (FAILED(result)) {
            error = CallFailedText("GetDataFlow", result);
            return false;
        }
        if (flow != FlowOf(input)) {
            // The wrong direction is reported as not found, in the same hex form as a GetDevice
            // failure.
            error = HresultText(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
            return false;
        }
        return Choose(std::move(device), error);
    }

    bool OpenDefaultDevice(bool input, std::string& error) override {
        followDefault_ = false;
        input_ = input;
        ComRef<IMMDevice> device;
        // The console-role default is the one opened and later followed.
        const HRESULT result =
            enumerator_->GetDefaultAudioEndpoint(FlowOf(input), eConsole, device.Put());
        if (FAILED(result)) {
            error = HresultText(result);
            return false;
        }
        // The id is read before Choose takes the device. If it cannot be read it is empty, and the
        // first default check then reports a move whenever the current default's id can be read.
        std::string id = IdOf(device.Get());
        if (!Choose(std::move(device), error)) return false;
        // Set only after Choose succeeds, so a failed open is never followed.
        followDefault_ = true;
        defaultId_ = std::move(id);
        waitsSinceDefaultCheck_ = 0;
        return true;
    }

    bool OpenFirstDevice(bool input) override {
        followDefault_ = false;
        input_ = input;
        ComRef<IMMDeviceCollection> endpoints;
        UINT count = 0;
        ComRef<IMMDevice> device;
        // Takes the first active endpoint in enumeration order; every failure only gives false,
        // with no error text.
        if (FAILED(enumerator_->EnumAudioEndpoints(FlowOf(input), DEVICE_STATE_ACTIVE,
                                                   endpoints.Put())) ||
            FAILED(endpoints->GetCount(&count)) || count == 0 ||
            FAILED(endpoints->Item(0, device.Put())) || !device)
            return false;
        std::string ignored;
        return Choose(std::move(device), ignored);
    }

    WaveFormat Format() const override {
        WaveFormat format;
        // With no endpoint chosen, or after it was released, the default WaveFormat is returned.
        if (mixFormat_ == nullptr) return format;
        format.formatTag = mixFormat_->wFormatTag;
        format.channels = mixFormat_->nChannels;
        format.sampleRate = mixFormat_->nSamplesPerSec;
        format.bitsPerSample = mixFormat_->wBitsPerSample;
        // cbSize counts the bytes after WAVEFORMATEX, 22 for the extensible part. Only then is
        // SubFormat read, and only its Data1, for example 3 for IEEE float.
        if (mixFormat_->wFormatTag == WAVE_FORMAT_EXTENSIBLE &&
            mixFormat_->cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
            format.subFormatTag =
                reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mixFormat_)->SubFormat.Data1;
        }
        return format;
    }

    bool CreateStream(std::string& error) override {
        // The one difference between the two directions: a render endpoint is recorded as
        // what it plays.
        const DWORD flags = input_ ? 0 : AUDCLNT_STREAMFLAGS_LOOPBACK;
        // A buffer duration of 0 lets the shared engine choose the buffer. There is no event
        // callback, so Wait's poll period paces capture. The endpoint's own mix format is used, so
        // nothing is converted.
        HRESULT result =
            client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, mixFormat_, nullptr);
        if (FAILED(result)) {
            error = CallFailedText("Initialize", result);
            return false;
        }
        // Valid only after a successful Initialize.
        result = client_->GetService(__uuidof(IAudioCaptureClient), captureClient_.PutVoid());
        if (FAILED(result)) {
            error = CallFailedText("GetService(IAudioCaptureClient)", result);
            return false;
        }
        return true;
    }

    bool StartStream(std::string& error) override {
        const HRESULT result = client_->Start();
        if (FAILED(result)) {
            error = HresultText(result);
            return false;
        }
        // Set only on success, so StopStream calls Stop only on a started client.
        streamStarted_ = true;
        return true;
    }

    WaitOutcome Wait(unsigned pollPeriodMs, std::string& error) override {
        // The flag is set before the event, so a stop is seen here without a kernel wait.
        if (stopRequested_) return WaitOutcome::Stop;
        const DWORD waited = WaitForSingleObject(stopEvent_, pollPeriodMs);
        if (waited == WAIT_OBJECT_0) return WaitOutcome::Stop;
        if (waited != WAIT_TIMEOUT) {
            char text[64];
            std::snprintf(text, sizeof text, "WaitForSingleObject failed: %u",
                          static_cast<unsigned>(GetLastError()));
            error = text;
            return WaitOutcome::Failed;
        }
        // A time-out means the poll period passed and packets may be waiting; every
        // kWaitsPerDefaultCheck-th one also compares the default.
        return DefaultMoved() ? WaitOutcome::DefaultChanged : WaitOutcome::Ready;
    }

    PacketOutcome NextPacket(CapturePacket& packet, std::string& error) override {
        UINT32 frames = 0;
        HRESULT result = captureClient_->GetNextPacketSize(&frames);
        if (FAILED(result)) {
            error = CallFailedText("GetNextPacketSize", result);
            return PacketOutcome::Failed;
        }
        // Nothing is queued, so no buffer is taken and none needs releasing.
        if (frames == 0) return PacketOutcome::None;
        BYTE* data = nullptr;
        DWORD flags = 0;
        result = captureClient_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(result)) {
            error = HresultText(result);
            return PacketOutcome::Failed;
        }
        // AUDCLNT_S_BUFFER_EMPTY is a success code that FAILED lets through. No buffer is held
        // then, and ReleasePacket must not follow.
        if (result == AUDCLNT_S_BUFFER_EMPTY) return PacketOutcome::None;
        // data belongs to the capture client and stays valid only until ReleasePacket, which gives
        // back heldFrames_.
        packet.data = data;
        packet.frames = frames;
        packet.silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
        heldFrames_ = frames;
        return PacketOutcome::Packet;
    }

    bool ReleasePacket(std::string& error) override {
        const HRESULT result = captureClient_->ReleaseBuffer(heldFrames_);
        // Zeroed, so a second release without a new packet gives back no frames.
        heldFrames_ = 0;
        if (FAILED(result)) {
            error = HresultText(result);
            return false;
        }
        return true;
    }

    void StopStream() override {
        if (streamStarted_) client_->Stop();
        streamStarted_ = false;
        // Stopping also drops the client, capture client, mix format and device, so an Open call
        // must come before capturing again.
        ReleaseEndpoint();
    }

    void Disconnect() override {
        // Endpoint objects first, then the enumerator, then COM itself, so no interface is
        // released after CoUninitialize.
        StopStream();
        enumerator_.Reset();
        apartment_.Leave();
    }

    bool WaitForStop(unsigned timeoutMs) override {
        // With a manual-reset event, every call after a stop returns true without waiting.
        return stopRequested_ || WaitForSingleObject(stopEvent_, timeoutMs) == WAIT_OBJECT_0;
    }

private:
    bool Choose(ComRef<IMMDevice> device, std::string& error) {
        // The previous endpoint is released first, so a failed Choose leaves none open.
        ReleaseEndpoint();
        HRESULT result =
            device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client_.PutVoid());
        if (FAILED(result)) {
            error = CallFailedText("Activate(IAudioClient)", result);
            return false;
        }
        result = client_->GetMixFormat(&mixFormat_);
        if (FAILED(result)) {
            // Cleared, so ReleaseEndpoint frees only a format that GetMixFormat handed out.
            mixFormat_ = nullptr;
            error = CallFailedText("GetMixFormat", result);
            client_.Reset();
            return false;
        }
        // device_ is kept only once activation and the format both succeeded.
        device_ = std::move(device);
        return true;
    }

    void ReleaseEndpoint() {
        captureClient_.Reset();
        client_.Reset();
        // The mix format came from COM's task allocator.
        if (mixFormat_ != nullptr) CoTaskMemFree(mixFormat_);
        mixFormat_ = nullptr;
        device_.Reset();
    }

    // Opened as the default of its direction: whether the default is another endpoint now.
    bool DefaultMoved() {
        // With kWaitsPerDefaultCheck at 100, waits 1 to 99 return false; the 100th queries the
        // default and resets the count to 0.
        if (!followDefault_ || ++waitsSinceDefaultCheck_ < kWaitsPerDefaultCheck) return false;
        waitsSinceDefaultCheck_ = 0;
        ComRef<IMMDevice> device;
        // No default at the moment: the stream itself tells whether its endpoint is gone.
        if (FAILED(enumerator_->GetDefaultAudioEndpoint(FlowOf(input_), eConsole, device.Put())))
            return false;
        const std::string id = IdOf(device.Get());
        // An unreadable id counts as no change.
        return !id.empty() && id != defaultId_;
    }

    HANDLE stopEvent_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
    ComApartment apartment_;
    ComRef<IMMDeviceEnumerator> enumerator_;
    ComRef<IMMDevice> device_;
    ComRef<IAudioClient> client_;
    ComRef<IAudioCaptureClient> captureClient_;
    WAVEFORMATEX* mixFormat_ = nullptr;
    bool input_ = false;
    bool streamStarted_ = false;
    UINT32 heldFrames_ = 0;
    bool followDefault_ = false;
    std::string defaultId_;
    unsigned waitsSinceDefaultCheck_ = 0;
};

}  // namespace

std::unique_ptr<CaptureSession> CreateWasapiCaptureSession() {
    auto session = std::make_unique<WasapiCaptureSession>();
    // A session without its stop event could not be stopped, so none is returned.
    if (!session->Valid()) return nullptr;
    return session;
}
