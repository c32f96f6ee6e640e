#include "Autostart.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

AutostartStore* replacedStore = nullptr;

// The running executable's full path, or empty when the system does not tell.
std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

AutostartStore& CurrentAutostartStore() {
    static XdgAutostartStore xdgStore;
    return replacedStore != nullptr ? *replacedStore : xdgStore;
}

void SetAutostartStore(AutostartStore* store) {
    replacedStore = store;
}

void GetAutostartEntry(std::string& name, std::string& data) {
    const std::string path = ExecutablePath();
    if (path.empty()) {
        name.clear();
        data.clear();
        return;
    }
    name = std::filesystem::path(path).stem().string();
    data = "\"" + path + "\"";
}

bool IsAutostartRegistered(const std::string& name, const std::string& data) {
    return CurrentAutostartStore().IsRegistered(name, data);
}

bool RegisterAutostart(const std::string& name, const std::string& data) {
    return CurrentAutostartStore().Register(name, data);
}

bool UnregisterAutostart(const std::string& name) {
    return CurrentAutostartStore().Unregister(name);
}
