#pragma once

#include <string>
#include <utility>
#include <vector>

#include "log/LogLevel.h"

class Logger;

// The log of the capture thread's attempts to open its endpoint. While a server or a device
// stays away, every retry fails the same way; those lines are logged for the first such attempt
// only, and the number of identical attempts is logged once something else happens. An
// attempt's lines are held until it ends or capture begins.
class AttemptLog {
public:
    // `tag` starts the line that counts repeated attempts.
    AttemptLog(Logger& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    ~AttemptLog() { Failed(); }

    void Add(LogLevel level, std::string text);
    // Capture begins: the count of the repeated failures, then this attempt's lines.
    void Succeeded();
    // The attempt ended without capture (or was stopped).
    void Failed();

private:
    void LogRepeats();
    void LogCurrent();

    struct Line {
        LogLevel level;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    Logger& log_;
    const std::string tag_;
    std::vector<Line> current_;
    std::vector<Line> lastFailed_;
    unsigned repeats_ = 0;
};
