#pragma once

#include <string>

// What the command line asks of this run. An empty string leaves the choice to the settings.
struct StartOptions {
    // Start hidden in the notification area, or minimized when there is none.
    bool minimized = false;
    // The serial port for this run only; the stored port name is saved unchanged.
    std::string port;
    // An absolute path to read and save the settings instead of the user's usual file.
    std::string settingsFile;
};
