#include "log/LogFileAccess.h"

// Opens with close-on-exec so that no child process inherits the log.
std::FILE* OpenLogForAppend(const std::string& name) {
    return std::fopen(name.c_str(), "ae");
}
std::FILE* OpenLogTruncated(const std::string& name) {
    return std::fopen(name.c_str(), "we");
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
