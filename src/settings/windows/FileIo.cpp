#include "settings/FileIo.h"

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>

#include "common/windows/Win32Errno.h"

namespace {

// Sets errno from the calling thread's last Win32 error.
void SetErrnoFromLastError() {
    errno = ErrnoFromWin32(GetLastError());
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    // Keeps errno: it tells the caller why the step before failed.
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            const int error = errno;
            CloseHandle(handle_);
            errno = error;
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        // "C:name" lies in the current folder of drive C.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    }
    // The root of a path or of a drive keeps its separator: "\", "C:\".
    if (separator == 0 || (separator == 2 && path[1] == ':')) {
        return path.substr(0, separator + 1);
    }
    return path.substr(0, separator);
}

ReadFileResult ReadWholeFile(const std::string& path, std::string& text, std::size_t maxSize) {
    text.clear();
    // Others may keep reading, writing or renaming the file meanwhile, as on Linux. A folder
    // cannot be opened without backup semantics, so it fails here as it should.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errno = EISDIR;
        } else {
            SetErrnoFromLastError();
        }
        return ReadFileResult::kCannotOpen;
    }
    // A device or a pipe given as the settings file must not block the start of the program.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return ReadFileResult::kCannotOpen;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        SetErrnoFromLastError();
        return ReadFileResult::kCannotOpen;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > maxSize) {
        errno = EFBIG;
        return ReadFileResult::kTooLarge;
    }
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
            SetErrnoFromLastError();
            text.clear();
            return ReadFileResult::kReadError;
        }
        if (count == 0) {
            return ReadFileResult::kOk;
        }
        // The file may grow while it is read.
        if (count > maxSize - text.size()) {
            text.clear();
            errno = EFBIG;
            return ReadFileResult::kTooLarge;
        }
        text.append(buffer, count);
    }
}

bool WriteFileSynced(const std::string& path, const std::string& text) {
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file.get(), data, chunk, &written, nullptr)) {
            SetErrnoFromLastError();
            return false;
        }
        data += written;
        left -= written;
    }
    if (!FlushFileBuffers(file.get())) {
        SetErrnoFromLastError();
        return false;
    }
    if (!file.Close()) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

// The renames of a save are made with write-through, which puts them on the disk before they
// return; a folder has nothing more to flush.
void SyncFolderOf(const std::string&) {}

// Windows programs do not save through symbolic links the way Linux dotfiles do: the path is
// used as it stands.
std::string FollowLinks(const std::string& path) {
    return path;
}

// A named mutex per folder (its full path, case folded as Windows compares names) stands for
// the folder's lock; the system releases it when its holder ends, even by a crash.
FolderLock::FolderLock(const std::string& folder) {
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    std::string name = length > 0 && length < sizeof full ? std::string(full, length) : folder;
    while (name.size() > 3 && IsSeparator(name.back())) name.pop_back();
    CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    const std::string mutexName =
        "Local\\pixtrel-save-" + std::to_string(std::hash<std::string>{}(name));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) {
        return;  // saving unlocked is all there is
    }
    // A save takes milliseconds; a holder that keeps the lock much longer is stuck, and the
    // program must not hang on it.
    switch (WaitForSingleObject(mutex, 5000)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its holder ended mid-save; the save steps stand on their own
            fd_ = HandleToLong(mutex);
            return;
        case WAIT_TIMEOUT:
            acquired_ = false;
            errno = EWOULDBLOCK;
            break;
        default:
            break;
    }
    CloseHandle(mutex);
}

FolderLock::~FolderLock() {
    if (fd_ != -1) {
        const int error = errno;
        // The mutex's handle lives in the lock's int: Windows keeps handle values within 32
        // bits (HandleToLong / LongToHandle).
        HANDLE mutex = LongToHandle(fd_);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        errno = error;
    }
}
