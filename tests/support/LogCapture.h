#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "log/Log.h"

// Collects the log's lines, without time stamps, while it lives.
class LogCapture {
public:
    LogCapture() {
        CLog::Instance().SetTimestamps(false);
        CLog::Instance().SetCallback(&Append, this);
    }
    ~LogCapture() { CLog::Instance().SetCallback(nullptr, nullptr); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.clear();
    }

private:
    static void Append(void* context, const char* line) {
        auto* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> guard(self->lock_);
        self->lines_.emplace_back(line);
    }

    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};
