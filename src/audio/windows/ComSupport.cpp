/*
 * COM helpers shared by WASAPI capture and listing. ComApartment records whether this thread's
 * CoInitializeEx must be balanced. EnterWithEnumerator joins the apartment and creates the
 * endpoint enumerator, undoing the join when creation fails. The text helpers format HRESULTs and
 * convert between UTF-8 and UTF-16.
 */
#include "audio/windows/ComSupport.h"

#include <cstdio>

HRESULT ComApartment::Enter() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE also counts: the thread was in the apartment already and must leave it once more.
    entered_ = SUCCEEDED(result);
    // RPC_E_CHANGED_MODE: the thread stays in its other apartment and COM is still usable there,
    // but entered_ stays false, so Leave does not uninitialise it.
    return result == RPC_E_CHANGED_MODE ? S_OK : result;
}

void ComApartment::Leave() {
    if (entered_) CoUninitialize();
    // Cleared, so a second Leave, such as the destructor's after Disconnect, does nothing.
    entered_ = false;
}

std::string HresultText(HRESULT result) {
    char text[16];
    // Printed as unsigned, so E_FAIL shows as 0x80004005; 16 bytes hold the ten characters and the
    // terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

std::string CallFailedText(const char* call, HRESULT result) {
    return std::string(call) + " failed: " + HresultText(result);
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures. MB_ERR_INVALID_CHARS makes invalid UTF-8 fail, giving an empty
    // result. The length passed excludes a terminator, so none is written.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text) {
    if (text == nullptr) return {};
    // A length of -1 reads up to the terminator and counts it, so the resize below cuts it off
    // again.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(narrow.find('\0'));
    return narrow;
}

bool EnterWithEnumerator(ComApartment& apartment, ComRef<IMMDeviceEnumerator>& enumerator,
                         std::string& error) {
    HRESULT result = apartment.Enter();
    if (FAILED(result)) {
        error = CallFailedText("CoInitializeEx", result);
        return false;
    }
    result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), enumerator.PutVoid());
    if (FAILED(result)) {
        error = CallFailedText("CoCreateInstance", result);
        // Leaves COM again, so a failed start does not keep the thread joined.
        apartment.Leave();
        return false;
    }
    return true;
}
