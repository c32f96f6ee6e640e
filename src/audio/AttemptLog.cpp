/*
 * Holds an attempt's lines until the attempt ends. A failure identical to the last failure is only
 * counted, and that count is printed before the next different outcome.
 */
#include "audio/AttemptLog.h"

#include <utility>

#include "log/Log.h"

void AttemptLog::Add(LogLevel level, std::string text) {
    current_.push_back({level, std::move(text)});
}

void AttemptLog::Succeeded() {
    LogRepeats();
    LogCurrent();
    // A failure after a success prints in full, even if it matches the earlier failure.
    lastFailed_.clear();
}

void AttemptLog::Failed() {
    if (current_.empty()) return;
    if (current_ == lastFailed_) {
        ++repeats_;
        current_.clear();
        return;
    }
    LogRepeats();
    lastFailed_ = current_;
    LogCurrent();
}

void AttemptLog::LogRepeats() {
    if (repeats_ > 0)
        log_.Print(LogLevel::kWarning, "%sThe same attempt failed %u more times\n", tag_.c_str(),
                   repeats_);
    repeats_ = 0;
}

void AttemptLog::LogCurrent() {
    for (const Line& line : current_) log_.Print(line.level, "%s", line.text.c_str());
    current_.clear();
}
