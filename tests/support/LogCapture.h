#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/LogLevel.h"

class Logger;

// Collects every line a log gets, from any thread and without time stamps, while it exists.
class LogCapture {
public:
    // Listens to a log of its own, Log(), for the parts under test to print to.
    LogCapture();
    // Listens to `log`, which must outlive the capture.
    explicit LogCapture(Logger& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    Logger& Log() { return log_; }

    std::vector<std::string> Lines() const;
    // The level of each of Lines().
    std::vector<LogLevel> Levels() const;
    bool Contains(const std::string& line) const;
    int Count(const std::string& line) const;
    // Waits until `line` has been logged at least `times` times; false on time-out.
    bool WaitFor(const std::string& line, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void Clear();

private:
    static void Listener(void* context, LogLevel level, const char* line);
    int CountLocked(const std::string& line) const;

    std::unique_ptr<Logger> ownLog_;
    Logger& log_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
};
