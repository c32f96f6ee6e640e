#pragma once

// How much a log line matters, most to least; the log window shows the lines at or above the
// level the user picks. The file holds every line whatever its level.
enum class LogLevel {
    kError,    // something failed: a port that does not open, a capture that stopped
    kWarning,  // a problem the program works around: a retry, a dropped value, a wrong rate
    kInfo,     // a normal event: a port opened, the program started
    kDebug,    // detail for tracing a problem: every step of an attempt, every enumeration
};

// True when a line of `level` is shown by a filter set to `threshold`.
constexpr bool LevelShown(LogLevel level, LogLevel threshold) {
    return static_cast<int>(level) <= static_cast<int>(threshold);
}
