#include "log/LogFileAccess.h"

#include <windows.h>

#include <cerrno>

#include "common/windows/Win32Errno.h"

// Text mode: every line feed is stored as CR LF, as Windows editors expect. "N" keeps the file
// from being inherited by a child process.
std::FILE* OpenLogForAppend(const std::string& name) {
    return std::fopen(name.c_str(), "atN");
}
std::FILE* OpenLogTruncated(const std::string& name) {
    return std::fopen(name.c_str(), "wtN");
}

// The C runtime's rename() refuses an existing target on Windows; rotation replaces it.
bool RenameReplacing(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    errno = ErrnoFromWin32(GetLastError());
    return false;
}
