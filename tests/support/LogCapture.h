#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Collects every line the program logs, from any thread and without time stamps, while it
// exists.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(const std::string& line) const;
    int Count(const std::string& line) const;
    // Waits until `line` has been logged at least `times` times; false on time-out.
    bool WaitFor(const std::string& line, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void Clear();

private:
    static void Listener(void* context, const char* line);
    int CountLocked(const std::string& line) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
};
