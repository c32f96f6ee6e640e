#pragma once

#include <string>

// Where the login autostart registration lives. The program registers under a name (the
// executable's file name without extension) with a data text: the executable's full path in
// double quotes. Each platform keeps the registration in its own place behind this interface.
class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // True only when a registration of `name` exists that starts exactly `data`.
    virtual bool IsRegistered(const std::string& name, const std::string& data) = 0;
    // True when the registration was written.
    virtual bool Register(const std::string& name, const std::string& data) = 0;
    // True when the registration is gone, including when there was none.
    virtual bool Unregister(const std::string& name) = 0;
};

// The platform's own store (the XDG autostart folder on Linux).
AutostartStore& PlatformAutostartStore();
// The running executable's full path, or empty when the system does not tell. After an upgrade
// replaced the file while the program runs, still the path it was started from.
std::string ExecutablePath();

// The store the functions below use: the platform's unless replaced (null restores it).
AutostartStore& CurrentAutostartStore();
void SetAutostartStore(AutostartStore* store);

// The registration that starts the running executable: its file name without extension, and
// its full path enclosed in double quotes.
void GetAutostartEntry(std::string& name, std::string& data);
bool IsAutostartRegistered(const std::string& name, const std::string& data);
bool RegisterAutostart(const std::string& name, const std::string& data);
bool UnregisterAutostart(const std::string& name);
