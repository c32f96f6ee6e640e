#pragma once

#include <cstddef>
#include <limits>
#include <string>

// Small file helpers of the settings code, one implementation per platform; on failure errno
// tells why. On Linux each retries on EINTR.

enum class ReadFileResult { kOk, kCannotOpen, kReadError, kTooLarge };

// Reads the whole regular file; anything else (a folder, a pipe, a device) cannot be opened.
// A file of more than `maxSize` bytes is not read at all (kTooLarge): its size is checked
// before the first byte is read.
ReadFileResult ReadWholeFile(const std::string& path, std::string& text,
                             std::size_t maxSize = std::numeric_limits<std::size_t>::max());

// Creates or truncates the file, writes the whole text and flushes it to the disk.
// False when any step fails; the file may then exist with partial content.
bool WriteFileSynced(const std::string& path, const std::string& text);

// Flushes the folder holding `path` so that renames inside it reach the disk.
void SyncFolderOf(const std::string& path);

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// The file a chain of symbolic links ends at (`path` itself when it is no link, or when nothing
// is there; always `path` itself on Windows). A relative link counts from the folder of the link.
// Empty, with errno ELOOP, when the chain does not end; empty with another errno when a link cannot
// be read.
std::string FollowLinks(const std::string& path);

// Holds an exclusive advisory lock on a folder while it lives, so that two processes do not
// run the rename steps of a save in the same folder at once. Waits for another holder for a
// few seconds at most. A file system without such locks gives an unlocked but usable object.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False only when another process kept the lock beyond the wait; errno is then set.
    bool Acquired() const { return acquired_; }

private:
    int fd_ = -1;
    bool acquired_ = true;
};
