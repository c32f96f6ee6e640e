#pragma once

#include <optional>

// How a tty is set up, as the kernel reports it (termios2, so any baud rate shows exactly).
struct TtySettings {
    unsigned outputSpeed = 0;
    unsigned inputSpeed = 0;
    bool canonical = false;
    bool echo = false;
    bool signals = false;
    bool outputProcessing = false;
    bool inputTranslation = false;  // CR/LF mapping, stripping bit 7, break handling
    bool softwareFlowControl = false;
    bool hardwareFlowControl = false;
    bool parity = false;
    bool twoStopBits = false;
    bool local = false;
    bool receiver = false;
};

// Nothing when the descriptor is not a tty.
std::optional<TtySettings> ReadTtySettings(int fd);
