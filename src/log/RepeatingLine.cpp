/*
 * Keeps the last line logged and only counts equal ones after it; a different line or Clear logs
 * that count first and resets it. Empty lines are always logged, never counted.
 */
#include "log/RepeatingLine.h"

#include <utility>

#include "log/Log.h"

RepeatingLine::RepeatingLine(Logger& log, std::string tag) : log_(log), tag_(std::move(tag)) {}

void RepeatingLine::Print(LogLevel level, const std::string& line) {
    if (!last_.empty() && line == last_) {
        ++repeats_;
        return;
    }
    LogRepeats();
    last_ = line;
    lastLevel_ = level;
    log_.Print(level, "%s", line.c_str());
}

void RepeatingLine::Clear() {
    LogRepeats();
    last_.clear();
}

void RepeatingLine::LogRepeats() {
    if (repeats_ > 0)
        log_.Print(lastLevel_, "%sLast message repeated %u times\n", tag_.c_str(), repeats_);
    repeats_ = 0;
}
