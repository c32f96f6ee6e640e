#pragma once

#include <string>

// Small POSIX file helpers of the settings code. Each retries on EINTR.

enum class ReadFileResult { kOk, kCannotOpen, kReadError };

// Reads the whole regular file; anything else (a folder, a pipe, a device) cannot be opened.
ReadFileResult ReadWholeFile(const std::string& path, std::string& text);

// Creates or truncates the file, writes the whole text and flushes it to the disk.
// False when any step fails; the file may then exist with partial content.
bool WriteFileSynced(const std::string& path, const std::string& text);

// Flushes the folder holding `path` so that renames inside it reach the disk.
void SyncFolderOf(const std::string& path);
