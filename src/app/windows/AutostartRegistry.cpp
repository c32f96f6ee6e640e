/*
 * Keeps autostart registrations as string values under the current user's Run key, using the ANSI
 * registry functions. Each call opens the key, acts on it, and closes it through a small scoped
 * holder. Checking reads the value back and compares it with the expected text, so an entry that
 * differs at all counts as not registered.
 */
#include <windows.h>

#include <array>

#include "app/Autostart.h"
#include "app/windows/RegistryAutostartStore.h"
#include "common/windows/ModulePath.h"

namespace {

// Closes the key on every way out.
class OpenKey {
public:
    OpenKey() = default;
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() {
        if (key != nullptr) RegCloseKey(key);
    }
    HKEY key = nullptr;
};

}  // namespace

// A value longer than the buffer, or of another type, is not the program's registration.
bool RegistryAutostartStore::IsRegistered(const std::string& name, const std::string& data) {
    OpenKey run;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &run.key) != ERROR_SUCCESS) {
        return false;
    }
    std::array<char, 1024> text{};
    DWORD type = 0;
    // One byte is held back so that a terminator can always be written at index size. A value
    // longer than 1023 bytes makes the query fail.
    DWORD size = static_cast<DWORD>(text.size() - 1);
    const LONG result = RegQueryValueExA(run.key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(text.data()), &size);
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    text[size] = '\0';  // the stored text need not carry its terminator
    return data == text.data();
}

bool RegistryAutostartStore::Register(const std::string& name, const std::string& data) {
    OpenKey run;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &run.key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size includes the terminating zero, which REG_SZ data is expected to carry.
    return RegSetValueExA(run.key, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
}

// No Run key at all means no registration either.
bool RegistryAutostartStore::Unregister(const std::string& name) {
    OpenKey run;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &run.key) != ERROR_SUCCESS) {
        return true;
    }
    const LONG result = RegDeleteValueA(run.key, name.c_str());
    // A value that is already gone still counts as unregistered.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

std::string ExecutablePath() {
    return ExecutableModulePath();
}

AutostartStore& PlatformAutostartStore() {
    static RegistryAutostartStore registryStore;
    return registryStore;
}
