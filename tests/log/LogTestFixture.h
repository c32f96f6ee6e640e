#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "log/Log.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

// The log tests' shared fixture: a log file in a fresh folder, and what the listener hears.

// A log file's lines with LF endings; Windows stores each as CR LF (text mode), and the size
// limit counts the bytes that way on both platforms.
inline std::string LogText(const std::string& path) {
    std::string text = ReadTextFile(path);
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
        ++at;
    }
    return text;
}

// Collects what the log hands its listener.
struct Received {
    std::mutex lock;
    std::vector<std::string> lines;
    std::vector<LogLevel> levels;  // one for each line

    static void Listener(void* context, LogLevel level, const char* line) {
        auto* self = static_cast<Received*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        self->lines.emplace_back(line);
        self->levels.push_back(level);
    }
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { file_ = (dir_ / "pixtrel.log").string(); }
    void TearDown() override {
        log_.reset();
        std::filesystem::remove_all(dir_);
    }

    Logger& Log() { return *log_; }
    std::string Numbered(int n) const { return file_ + "." + std::to_string(n); }

    TempDir temp_;
    std::filesystem::path dir_ = temp_.Path();
    std::string file_;
    std::optional<Logger> log_{std::in_place};
};
