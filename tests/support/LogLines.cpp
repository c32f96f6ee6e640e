/*
 * Collects the lines CLog's instance passes to its callback while the object lives, guarded by a
 * mutex. A condition variable is notified after each line, so WaitFor can block until a line has
 * appeared a given number of times.
 */
#include "LogLines.h"

#include <algorithm>

#include "log/Log.h"

LogLines::LogLines() {
    CLog::Instance().SetCallback(&LogLines::Listener, this);
}

LogLines::~LogLines() {
    CLog::Instance().SetCallback(nullptr, nullptr);
}

void LogLines::Listener(void* context, const char* line) {
    auto* self = static_cast<LogLines*>(context);
    {
        std::lock_guard<std::mutex> guard(self->mutex_);
        self->lines_.emplace_back(line);
    }
    // Notified after the lock is released, so a woken waiter does not block at once on the mutex
    // the listener still holds.
    self->changed_.notify_all();
}

std::vector<std::string> LogLines::All() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
}

int LogLines::CountLocked(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogLines::Contains(const std::string& line) const {
    return Count(line) > 0;
}

int LogLines::Count(const std::string& line) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return CountLocked(line);
}

bool LogLines::WaitFor(const std::string& line, int times,
                       std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_for(guard, timeout, [&] { return CountLocked(line) >= times; });
}

void LogLines::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
}
