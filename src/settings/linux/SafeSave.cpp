#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/FileIo.h"
#include "settings/JsonFile.h"
#include "settings/Paths.h"

// How a save keeps a complete document on the disk at every moment, even through a crash or a
// power loss in the middle of it:
//   1. the new text is written to "<file>.next" and flushed to the disk;
//   2. "<file>.bak.tmp" is made a second name of the current file (a hard link; a flushed copy
//      where the file system has no hard links);
//   3. "<file>.next" is renamed over the file: the new document takes its place atomically;
//   4. "<file>.bak.tmp" is renamed over "<file>.bak", which then holds the previous document;
//   5. the folder is flushed so that the renames reach the disk.
// A rename swaps a name from one complete file to another, so the file never names a partial
// document and ".bak" never does either. A failure in steps 1-3 removes the temporary files and
// leaves the file and its backup as they were; a failure in step 4 renames the old file back.
// Left-overs of a crash (".next", ".bak.tmp") are replaced by the next save.

namespace {

bool RemoveIfPresent(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileSystemLacksHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
           error == ENOSYS;
}

// Gives the current file the second name `backup`.
bool LinkOrCopy(const std::string& path, const std::string& backup) {
    if (!RemoveIfPresent(backup)) {
        return false;
    }
    if (::link(path.c_str(), backup.c_str()) == 0) {
        return true;
    }
    if (!FileSystemLacksHardLinks(errno)) {
        return false;
    }
    std::string text;
    if (ReadWholeFile(path, text) != ReadFileResult::kOk || !WriteFileSynced(backup, text)) {
        RemoveIfPresent(backup);
        return false;
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

SaveStatus SaveFileSafely(const std::string& path, const std::string& text) {
    const std::string next = path + ".next";
    const std::string backup = path + ".bak";
    const std::string backupTemp = path + ".bak.tmp";

    if (!EnsureParentFolder(path)) {
        return kSaveFailed;
    }
    if (!WriteFileSynced(next, text)) {
        RemoveIfPresent(next);
        return kSaveFailed;
    }

    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // First save: there is no document to keep.
        if (errno != ENOENT || !Rename(next, path)) {
            RemoveIfPresent(next);
            return kSaveFailed;
        }
        SyncFolderOf(path);
        return kSaveOk;
    }

    if (!LinkOrCopy(path, backupTemp)) {
        RemoveIfPresent(next);
        return kSaveFailed;
    }
    if (!Rename(next, path)) {
        RemoveIfPresent(backupTemp);
        RemoveIfPresent(next);
        return kSaveFailed;
    }
    if (!Rename(backupTemp, backup)) {
        // Put the previous document back; the backup has not been touched.
        if (!Rename(backupTemp, path)) {
            RemoveIfPresent(backupTemp);
        }
        SyncFolderOf(path);
        return kSaveFailed;
    }
    SyncFolderOf(path);
    return kSaveOk;
}
