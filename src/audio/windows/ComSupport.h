#pragma once

#include <mmdeviceapi.h>
#include <objbase.h>
#include <windows.h>

#include <string>
#include <utility>

// One owned reference to a COM interface, released exactly once.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For an out parameter: drops what is held first.
    Interface** Put() {
        Reset();
        return &pointer_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset() {
        if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

// The calling thread's membership of the multithreaded apartment. A thread that already
// belongs to another apartment stays in it (and is not left by Leave); any other failure
// leaves the thread outside COM.
class ComApartment {
public:
    ComApartment() = default;
    ~ComApartment() { Leave(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // S_OK (or S_FALSE, or RPC_E_CHANGED_MODE) when COM can be used on this thread.
    HRESULT Enter();
    void Leave();

private:
    bool entered_ = false;
};

// Joins COM on the calling thread and creates the endpoint enumerator there, as capture and
// listing both begin. On failure the thread has left COM again and `error` names the call.
bool EnterWithEnumerator(ComApartment& apartment, ComRef<IMMDeviceEnumerator>& enumerator,
                         std::string& error);

// "0x%08X": how every failed call's result is told.
std::string HresultText(HRESULT result);
// "<call> failed: 0x%08X", for a step whose log line does not name the call itself.
std::string CallFailedText(const char* call, HRESULT result);

// Endpoint ids and names travel through the program as UTF-8, the encoding of the settings
// file and of the toolkit's strings; these convert at the boundary to the system's UTF-16.
// An unconvertible or null text becomes empty.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text);
