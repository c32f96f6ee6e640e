#include "common/ThreadName.h"

#include <windows.h>

#include <string>

namespace {

using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

}  // namespace

void NameThisThread(const char* name) {
    // Looked up at run time: older Windows and Wine versions lack the call.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    // Through void*: FARPROC has no parameters, and a direct cast between the two function
    // types is refused as incompatible.
    const auto setDescription = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (setDescription == nullptr) return;
    const std::string narrow(name);
    const std::wstring wide(narrow.begin(), narrow.end());
    setDescription(GetCurrentThread(), wide.c_str());
}
