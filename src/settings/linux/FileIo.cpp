#include "settings/FileIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // Keeps errno: it tells the caller why the step before failed.
    ~FileDescriptor() {
        if (fd_ >= 0) {
            const int error = errno;
            ::close(fd_);
            errno = error;
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now so that a failing close (a delayed write error) can be seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

ReadFileResult ReadWholeFile(const std::string& path, std::string& text, std::size_t maxSize) {
    text.clear();
    // O_NONBLOCK: a FIFO placed at the path must not block the start of the program.
    FileDescriptor file(OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        return ReadFileResult::kCannotOpen;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return ReadFileResult::kCannotOpen;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return ReadFileResult::kCannotOpen;
    }
    if (static_cast<std::uint64_t>(status.st_size) > maxSize) {
        errno = EFBIG;
        return ReadFileResult::kTooLarge;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            text.clear();
            return ReadFileResult::kReadError;
        }
        if (count == 0) {
            return ReadFileResult::kOk;
        }
        // The file may grow while it is read.
        if (static_cast<std::size_t>(count) > maxSize - text.size()) {
            text.clear();
            errno = EFBIG;
            return ReadFileResult::kTooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteFileSynced(const std::string& path, const std::string& text) {
    FileDescriptor file(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t count = ::write(file.get(), data, left);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    if (::fsync(file.get()) != 0) {
        return false;
    }
    return file.Close();
}

void SyncFolderOf(const std::string& path) {
    // Some file systems refuse fsync on a folder; the renames are done by then either way.
    FileDescriptor folder(OpenRetrying(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
}

std::string FollowLinks(const std::string& path) {
    // The kernel's own limit on links followed while resolving one path.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::vector<char> target(
            static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;  // the link changed while it was read
            return {};
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        if (next.empty()) {
            errno = ENOENT;
            return {};
        }
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return {};
}

FolderLock::FolderLock(const std::string& folder) {
    fd_ = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        return;  // the save itself will fail and say why
    }
    // A save takes milliseconds; a holder that keeps the lock much longer is stuck, and the
    // program must not hang on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return;  // no locks on this file system: saving unlocked is all there is
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            acquired_ = false;
            errno = EWOULDBLOCK;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        const int error = errno;
        ::close(fd_);  // releases the lock
        errno = error;
    }
}
