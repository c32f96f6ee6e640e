#include "log/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <system_error>

#include "common/LocalTime.h"
#include "log/LogFileAccess.h"

namespace {

std::uint64_t SizeOf(std::FILE* file) {
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long position = std::ftell(file);
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

std::string Numbered(const std::string& name, std::uint32_t n) {
    return name + "." + std::to_string(n);
}

// Writes the time of day as "14:03:27.045 " and returns the characters written.
std::size_t FormatTimestamp(char* buffer, std::size_t size) {
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    std::size_t length = 0;
    std::tm local{};
    if (LocalTimeOf(static_cast<std::time_t>(seconds.count()), local)) {
        length = std::strftime(buffer, size, "%H:%M:%S", &local);
    }
    const auto millis =
        static_cast<unsigned short>(duration_cast<milliseconds>(sinceEpoch - seconds).count());
    const int n = std::snprintf(buffer + length, size - length, ".%03hu ", millis);
    if (n > 0) length += std::min<std::size_t>(static_cast<std::size_t>(n), size - length - 1);
    return length;
}

}  // namespace

Logger::~Logger() {
    SetCallback(nullptr, nullptr);
    CloseLogFile();
    ScopedLock<Mutex> guard(lock_);
    fileName_.clear();
}

void Logger::Print(LogLevel level, const char* format, ...) {
    // Composed on the stack: no allocation and no lock while formatting.
    char text[kMaxLineLength + 1];
    va_list args;
    va_start(args, format);
    Compose(text, format, args);
    va_end(args);
    Deliver(level, text, std::strlen(text));
}

void Logger::Compose(char (&text)[kMaxLineLength + 1], const char* format, va_list args) const {
    std::size_t length = 0;
    text[0] = '\0';
    if (timestamps_) length = FormatTimestamp(text, sizeof text);

    if (length < kMaxLineLength) {
        const int n = std::vsnprintf(text + length, sizeof text - length, format, args);
        if (n < 0) {
            text[kMaxLineLength] = '\0';  // counts as a full buffer
            length = std::strlen(text);
        } else {
            length = std::min(length + static_cast<std::size_t>(n), kMaxLineLength);
        }
    }
    text[length] = '\0';
}

void Logger::Deliver(LogLevel level, const char* text, std::size_t length) {
    LogListener listener;
    void* context;
    std::string report;
    LogLevel reportLevel;
    {
        ScopedLock<Mutex> guard(lock_);
        WriteToFile(text, length);
        listener = listener_;
        context = listenerContext_;
        report.swap(fileReport_);
        reportLevel = fileReportLevel_;
    }
    if (listener != nullptr) listener(context, level, text);
    if (!report.empty()) Report(reportLevel, report);
}

void Logger::Report(LogLevel level, const std::string& line) {
    char text[kMaxLineLength + 1];
    ComposeLine(text, "%s", line.c_str());
    if (level == LogLevel::kError) std::fputs(text, stderr);
    Deliver(level, text, std::strlen(text));
}

void Logger::ComposeLine(char (&text)[kMaxLineLength + 1], const char* format, ...) const {
    va_list args;
    va_start(args, format);
    Compose(text, format, args);
    va_end(args);
}

void Logger::WriteToFile(const char* text, std::size_t length) {
    if (file_ == nullptr && !(fileOutputStopped_ && ReopenStoppedFile())) return;
    if (length > 0) {
        if (std::fwrite(text, 1, length, file_) != length) {
            ReopenAfterFailedWrite();
            return;
        }
    }
    currentFileSize_ += length + static_cast<std::size_t>(std::count(text, text + length, '\n'));
    if (flush_) std::fflush(file_);
    if (maxFileSize_ == 0 || currentFileSize_ <= maxFileSize_) return;
    Rotate();
}

void Logger::Rotate() {
    std::fclose(file_);
    file_ = nullptr;

    if (logRotate_ >= 1) {
        // The rename replaces its target, so no older copy needs deleting first. Gaps among
        // the older copies are normal, so those failures are ignored.
        for (std::uint32_t n = logRotate_; n >= 2; --n) {
            RenameReplacing(Numbered(fileName_, n - 1), Numbered(fileName_, n));
        }
        if (!RenameReplacing(fileName_, Numbered(fileName_, 1))) {
            // Truncating now would throw the live log away: keep appending to it instead, and
            // try again with the next line.
            file_ = OpenLogForAppend(fileName_);
            if (file_ == nullptr) FileOutputStopped(errno);
            currentFileSize_ = SizeOf(file_);
            return;
        }
    }

    // With no old copies kept, the log simply starts again empty.
    file_ = OpenLogTruncated(fileName_);
    if (file_ == nullptr) FileOutputStopped(errno);
    currentFileSize_ = 0;
}

void Logger::ReopenAfterFailedWrite() {
    std::fclose(file_);
    file_ = OpenLogForAppend(fileName_);
    if (file_ == nullptr) FileOutputStopped(errno);
    currentFileSize_ = SizeOf(file_);
}

void Logger::FileOutputStopped(int error) {
    fileOutputStopped_ = true;
    const std::string reason = std::error_code(error, std::generic_category()).message();
    fileReport_ = "Log file output stopped: cannot open " + fileName_ + ": " + reason + "\n";
    fileReportLevel_ = LogLevel::kError;
}

// Appends: whatever the file holds now (a copy that could not be rotated away) is kept, and the
// size check rotates it again if need be.
bool Logger::ReopenStoppedFile() {
    file_ = OpenLogForAppend(fileName_);
    if (file_ == nullptr) return false;
    fileOutputStopped_ = false;
    currentFileSize_ = SizeOf(file_);
    fileReport_ = "Log file output resumed: " + fileName_ + "\n";
    fileReportLevel_ = LogLevel::kInfo;
    return true;
}

int Logger::SetLogFile(const std::string& name) {
    ScopedLock<Mutex> guard(lock_);
    if (name == fileName_) return 0;

    fileName_ = name;
    fileOutputStopped_ = false;
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    currentFileSize_ = 0;
    if (name.empty()) return 0;

    file_ = OpenLogForAppend(name);
    if (file_ == nullptr) {
        fileName_.clear();  // so that a later call with the same name tries again
        return -1;
    }
    currentFileSize_ = SizeOf(file_);
    return 0;
}

void Logger::CloseLogFile() {
    ScopedLock<Mutex> guard(lock_);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    fileOutputStopped_ = false;  // closed on purpose: not opened again behind the caller's back
    currentFileSize_ = 0;
}

void Logger::SetFlush(bool flush) {
    ScopedLock<Mutex> guard(lock_);
    flush_ = flush;
}

void Logger::SetMaxFileSize(std::uint32_t bytes) {
    ScopedLock<Mutex> guard(lock_);
    maxFileSize_ = bytes;
}

void Logger::SetTimestamps(bool on) {
    ScopedLock<Mutex> guard(lock_);
    timestamps_ = on;
}

void Logger::SetLogRotate(std::uint32_t count) {
    ScopedLock<Mutex> guard(lock_);
    logRotate_ = count;
}

void Logger::SetCallback(LogListener listener, void* context) {
    ScopedLock<Mutex> guard(lock_);
    listener_ = listener;
    listenerContext_ = context;
}
