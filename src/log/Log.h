#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/Mutex.h"
#include "log/LogLevel.h"

// Receives every composed line with its level, on the thread that logged it and outside the
// log's lock.
using LogListener = void (*)(void* context, LogLevel level, const char* line);

// The program's log: each Print() call is one line, optionally prefixed with the time of day,
// appended to the log file (kept under a size limit by rotation) and then handed to the
// listener with its level; the file holds the text alone. Safe to call from any thread.
// The program's entry owns it and hands it to everything that prints; every thread that
// prints must have stopped before it goes.
// When the file cannot be opened again (after a rotation or a failed write), a line saying so
// follows, also on stderr, once; every later line tries the file again, and a line says when
// file output resumed.
class Logger {
public:
    // A composed line holds at most this many characters; the rest is cut off.
    static constexpr std::size_t kMaxLineLength = 2046;

    Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Print(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Selects the log file (opened for appending); an empty name turns file output off.
    // Returns 0 on success or when the name is unchanged, -1 when the file cannot be opened.
    int SetLogFile(const std::string& name);
    void CloseLogFile();
    void SetFlush(bool flush);
    void SetMaxFileSize(std::uint32_t bytes);  // 0 = no limit
    void SetTimestamps(bool on);
    void SetLogRotate(std::uint32_t count);  // number of old files kept: name.1 ... name.N
    void SetCallback(LogListener listener, void* context);

private:
    // Composes one line (time stamp and text, cut to kMaxLineLength) into `text`.
    void Compose(char (&text)[kMaxLineLength + 1], const char* format, va_list args) const;
    // Writes the line to the file and hands it to the listener; a line about the file output
    // itself that this caused follows it.
    void Deliver(LogLevel level, const char* text, std::size_t length);
    void ComposeLine(char (&text)[kMaxLineLength + 1], const char* format, ...) const
        __attribute__((format(printf, 3, 4)));
    // Logs a line about the file output; an error goes to stderr too.
    void Report(LogLevel level, const std::string& line);
    void WriteToFile(const char* text, std::size_t length);
    void Rotate();
    void ReopenAfterFailedWrite();
    // The file could not be opened again: output stops, is reported once, and every later line
    // tries again (the name is kept for that).
    void FileOutputStopped(int error);
    bool ReopenStoppedFile();

    LogListener listener_ = nullptr;
    void* listenerContext_ = nullptr;
    std::string fileName_;
    bool flush_ = false;
    std::uint32_t maxFileSize_ = 0;
    // Counted, not measured: the size at opening plus every byte written plus one per line
    // feed, the count a text-mode file has on disk on the platform the format comes from.
    std::uint64_t currentFileSize_ = 0;
    std::atomic<bool> timestamps_ = false;  // read while formatting, outside the lock
    std::uint32_t logRotate_ = 1;
    bool fileOutputStopped_ = false;
    // A line about the file output, logged after the line that caused it; the one that says
    // the output stopped (an error) goes to stderr too, since the file cannot show it.
    std::string fileReport_;
    LogLevel fileReportLevel_ = LogLevel::kInfo;

    std::FILE* file_ = nullptr;
    Mutex lock_;
};
