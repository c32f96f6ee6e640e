/*
 * Records each line and level a Logger passes to its callback, under one mutex, and wakes waiters
 * on a condition variable after each append. The default constructor owns its Logger. The other
 * borrows one and also turns its timestamps off. The destructor clears the callback so the log
 * stops calling into a destroyed object.
 */
#include "LogCapture.h"

#include <algorithm>

#include "log/Log.h"

// ownLog_ is declared before log_, so it is built first and log_ can bind to the Logger it holds.
LogCapture::LogCapture() : ownLog_(std::make_unique<Logger>()), log_(*ownLog_) {
    log_.SetCallback(&LogCapture::Listener, this);
}

LogCapture::LogCapture(Logger& log) : log_(log) {
    log_.SetTimestamps(false);
    log_.SetCallback(&LogCapture::Listener, this);
}

LogCapture::~LogCapture() {
    log_.SetCallback(nullptr, nullptr);
}

void LogCapture::Listener(void* context, LogLevel level, const char* line) {
    auto* self = static_cast<LogCapture*>(context);
    {
        std::lock_guard<std::mutex> guard(self->mutex_);
        self->lines_.emplace_back(line);
        self->levels_.push_back(level);
    }
    self->changed_.notify_all();
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
}

std::vector<LogLevel> LogCapture::Levels() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return levels_;
}

int LogCapture::CountLocked(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::Contains(const std::string& line) const {
    return Count(line) > 0;
}

int LogCapture::Count(const std::string& line) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return CountLocked(line);
}

bool LogCapture::WaitFor(const std::string& line, int times,
                         std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(mutex_);
    // The predicate runs under the lock and is rechecked after every notified line, so the wait
    // ends as soon as the count reaches `times`.
    return changed_.wait_for(guard, timeout, [&] { return CountLocked(line) >= times; });
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
    levels_.clear();
}
