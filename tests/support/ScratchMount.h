#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

// A small tmpfs mounted on an existing empty folder for as long as the object lives: a disk
// that fills up, or a folder that turns read-only, as no file permission can make it for root.
// Mounting needs root (CAP_SYS_ADMIN); where it is refused, Mounted() is false and Failure()
// says why, for the test's skip message.
class ScratchMount {
public:
    ScratchMount(const std::string& folder, std::size_t bytes) : folder_(folder) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            failure_ = std::strerror(errno);
        }
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Failure() const {
        return "cannot mount a tmpfs on " + folder_ + " (" + failure_ +
               "); this test needs root, as the suite has when it runs in its container";
    }

    // From now on nothing in the folder can be created, changed, renamed or removed.
    bool MakeReadOnly() {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string failure_;
};
