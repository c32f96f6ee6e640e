#pragma once

#include <string>

#include "app/Autostart.h"

// The desktop's autostart folder: "$XDG_CONFIG_HOME/autostart/<name>.desktop", a desktop entry
// whose Exec line runs the quoted path. XDG_CONFIG_HOME is read at every call (defaulting to
// ~/.config), so a changed environment takes effect at once.
class XdgAutostartStore : public AutostartStore {
public:
    bool IsRegistered(const std::string& name, const std::string& data) override;
    bool Register(const std::string& name, const std::string& data) override;
    bool Unregister(const std::string& name) override;

    // The desktop entry file that holds the registration of `name`.
    static std::string EntryPath(const std::string& name);
};
