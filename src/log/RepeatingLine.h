#pragma once

#include <string>

#include "log/LogLevel.h"

class Logger;

// A complaint that a caller would otherwise log on every tick (a frame with no LEDs, a port that
// refuses writes), logged once per change instead: the first of a run of equal lines goes to the
// log, its repeats are only counted, and the count is logged when the run ends, that is when a
// different line comes or the trouble is over (Clear). Not locked: one thread uses it.
class RepeatingLine {
public:
    // `tag` starts the count's line, as the unit's own lines start ("WS2812: ").
    RepeatingLine(Logger& log, std::string tag);

    // The count of repeats is logged at the level of the line repeated.
    void Print(LogLevel level, const std::string& line);
    // The state the line described is over; the next line is logged again.
    void Clear();

    unsigned Repeats() const { return repeats_; }

private:
    void LogRepeats();

    Logger& log_;
    std::string tag_;
    std::string last_;
    LogLevel lastLevel_ = LogLevel::kInfo;
    unsigned repeats_ = 0;
};
