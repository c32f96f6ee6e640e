/*
 * Sends autostart queries to either the platform store or a store set through SetAutostartStore,
 * and builds the entry naming the running executable. The replacement store is not owned and must
 * stay alive until null is set.
 */
#include "app/Autostart.h"

#include <filesystem>

namespace {

AutostartStore* replacedStore = nullptr;

}  // namespace

AutostartStore& CurrentAutostartStore() {
    return replacedStore != nullptr ? *replacedStore : PlatformAutostartStore();
}

void SetAutostartStore(AutostartStore* store) {
    replacedStore = store;
}

// Both outputs are cleared when the path is unknown. For "/usr/bin/pixtrel", name becomes
// "pixtrel" and data becomes the path in double quotes.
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
