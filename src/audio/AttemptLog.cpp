#include "audio/AttemptLog.h"

#include <utility>

#include "log/Log.h"

void AttemptLog::Add(std::string line) {
    current_.push_back(std::move(line));
}

void AttemptLog::Succeeded() {
    LogRepeats();
    LogCurrent();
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
        log_.Print("%sThe same attempt failed %u more times\n", tag_.c_str(), repeats_);
    repeats_ = 0;
}

void AttemptLog::LogCurrent() {
    for (const std::string& line : current_) log_.Print("%s", line.c_str());
    current_.clear();
}
