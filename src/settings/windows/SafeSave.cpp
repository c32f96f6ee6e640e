#include <windows.h>

#include <cerrno>
#include <cstring>

#include "common/windows/Win32Errno.h"
#include "settings/FileIo.h"
#include "settings/JsonFile.h"
#include "settings/Paths.h"

// How a save keeps a complete document on the disk at every moment, even through a crash or a
// power loss in the middle of it:
//   1. the new text is written to "<file>.next" and flushed to the disk;
//   2. when the file exists, ReplaceFile puts "<file>.next" in its place and keeps the replaced
//      file as "<file>.bak" (an older ".bak" is overwritten), writing through to the disk;
//   3. on the first save, "<file>.next" is moved to the file's name, writing through.
// A failure removes "<file>.next" and leaves the file and its backup as they were. The steps
// run under a lock on the folder, since the temporary name is fixed.

namespace {

void RemoveIfPresent(const std::string& path) {
    const int error = errno;
    DeleteFileA(path.c_str());
    errno = error;
}

// Records why a step failed, from errno, and gives the save's result.
SaveStatus Fail(std::string* failure, const char* step, const std::string& name) {
    if (failure != nullptr) {
        *failure = std::string(std::strerror(errno)) + " (" + step + " " + name + ")";
    }
    return kSaveFailed;
}

SaveStatus FailFromLastError(std::string* failure, const char* step, const std::string& name) {
    errno = ErrnoFromWin32(GetLastError());
    return Fail(failure, step, name);
}

}  // namespace

SaveStatus SaveFileSafely(const std::string& path, const std::string& text, std::string* failure) {
    const std::string& file = path;
    const std::string next = file + ".next";
    const std::string backup = file + ".bak";

    if (!EnsureParentFolder(file)) {
        return Fail(failure, "creating the folder of", file);
    }
    const FolderLock lock(FolderOf(file));
    if (!lock.Acquired()) {
        return Fail(failure, "waiting for another program saving into the folder of", file);
    }
    // ReplaceFile would take a folder for the document to keep (Wine does), and the folder would
    // push the real backup out of the way.
    const DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return Fail(failure, "replacing", file);
    }
    if (!WriteFileSynced(next, text)) {
        const SaveStatus status = Fail(failure, "writing", next);
        RemoveIfPresent(next);
        return status;
    }

    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // First save: there is no document to keep.
        if (!MoveFileExA(next.c_str(), file.c_str(),
                         MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
            const SaveStatus status = FailFromLastError(failure, "renaming the new file to", file);
            RemoveIfPresent(next);
            return status;
        }
        return kSaveOk;
    }

    if (!ReplaceFileA(file.c_str(), next.c_str(), backup.c_str(), REPLACEFILE_WRITE_THROUGH,
                      nullptr, nullptr)) {
        const DWORD error = GetLastError();
        // The file already carries the backup's name and the new one could not take its
        // place: the previous document goes back under the file's name.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            MoveFileExA(backup.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        SetLastError(error);
        const SaveStatus status = FailFromLastError(failure, "replacing", file);
        RemoveIfPresent(next);
        return status;
    }
    return kSaveOk;
}
