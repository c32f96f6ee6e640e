#pragma once

#include <string>

#include "app/Autostart.h"

// The per-user Run key of the registry: a REG_SZ value named after the program whose text is
// the quoted path that Windows runs at login.
class RegistryAutostartStore : public AutostartStore {
public:
    bool IsRegistered(const std::string& name, const std::string& data) override;
    bool Register(const std::string& name, const std::string& data) override;
    bool Unregister(const std::string& name) override;

    // The key under HKEY_CURRENT_USER that holds the registrations.
    static constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
};
