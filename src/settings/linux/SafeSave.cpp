#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
//
// The temporary names are fixed, so two programs saving into the same folder at once would
// take each other's files away mid-save; the steps run under a lock on the folder instead.
// A settings file that is a symbolic link (a dotfiles checkout) stays one: the save goes to the
// file the link ends at, beside which its temporary files and backup then lie. Only a regular file
// is saved over: the rename would replace whatever else is there (a link to a device, run as root,
// would turn /dev/zero into a settings file), and the backup's hard link would leave a second name
// of it beside it. Through a link, a missing file is made only in a folder that exists, so a
// dangling link does not create folders wherever it points.

namespace {

bool RemoveIfPresent(const std::string& path) {
    const int error = errno;
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        errno = error;
        return true;
    }
    return false;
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

// Records why a step failed and gives the save's result.
SaveStatus Fail(std::string* failure, const std::string& reason, const char* step,
                const std::string& name) {
    if (failure != nullptr) {
        *failure = reason + " (" + step + " " + name + ")";
    }
    return kSaveFailed;
}

// The same, with the reason from errno.
SaveStatus Fail(std::string* failure, const char* step, const std::string& name) {
    return Fail(failure, std::strerror(errno), step, name);
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

SaveStatus SaveFileSafely(const std::string& path, const std::string& text, std::string* failure) {
    const std::string file = FollowLinks(path);
    if (file.empty()) {
        return Fail(failure, "following the link", path);
    }
    const std::string next = file + ".next";
    const std::string backup = file + ".bak";
    const std::string backupTemp = file + ".bak.tmp";

    struct stat existing {};
    if (::lstat(file.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            return Fail(failure, "Not a regular file", "replacing", file);
        }
    } else if (file != path) {
        if (!IsFolder(FolderOf(file))) {
            errno = ENOENT;
            return Fail(failure, "finding the folder of the link's target", file);
        }
    } else if (!EnsureParentFolder(file)) {
        return Fail(failure, "creating the folder of", file);
    }
    const FolderLock lock(FolderOf(file));
    if (!lock.Acquired()) {
        return Fail(failure, "waiting for another program saving into the folder of", file);
    }
    if (!WriteFileSynced(next, text)) {
        const SaveStatus status = Fail(failure, "writing", next);
        RemoveIfPresent(next);
        return status;
    }

    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        // First save: there is no document to keep.
        if (errno != ENOENT || !Rename(next, file)) {
            const SaveStatus result = Fail(failure, "renaming the new file to", file);
            RemoveIfPresent(next);
            return result;
        }
        SyncFolderOf(file);
        return kSaveOk;
    }

    if (!LinkOrCopy(file, backupTemp)) {
        const SaveStatus result = Fail(failure, "keeping the previous file as", backupTemp);
        RemoveIfPresent(next);
        return result;
    }
    if (!Rename(next, file)) {
        const SaveStatus result = Fail(failure, "renaming the new file to", file);
        RemoveIfPresent(backupTemp);
        RemoveIfPresent(next);
        return result;
    }
    if (!Rename(backupTemp, backup)) {
        const SaveStatus result = Fail(failure, "renaming the previous file to", backup);
        // Put the previous document back; the backup has not been touched.
        if (!Rename(backupTemp, file)) {
            RemoveIfPresent(backupTemp);
        }
        SyncFolderOf(file);
        return result;
    }
    SyncFolderOf(file);
    return kSaveOk;
}
