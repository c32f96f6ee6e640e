#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

// A pseudo-terminal pair standing in for a USB-serial adapter: the slave is the device the
// program opens as its port, the master sees the bytes as they would leave the adapter.
class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0) Fail("posix_openpt");
        if (grantpt(master_) != 0) Fail("grantpt");
        if (unlockpt(master_) != 0) Fail("unlockpt");
        char name[128];
        if (ptsname_r(master_, name, sizeof name) != 0) Fail("ptsname_r");
        slavePath_ = name;
        // Bytes must come through untouched: no echo, no line editing, no CR/LF translation.
        termios raw{};
        if (tcgetattr(master_, &raw) != 0) Fail("tcgetattr");
        cfmakeraw(&raw);
        if (tcsetattr(master_, TCSANOW, &raw) != 0) Fail("tcsetattr");
    }

    ~PtyPair() { CloseMaster(); }

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }

    // Pulls the adapter out: the slave side hangs up and every later write to it fails.
    void CloseMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    // Reads until `count` bytes arrived, no byte came for `idleMs`, or the slave side closed.
    std::vector<std::uint8_t> Read(std::size_t count, int idleMs = 10000) const {
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        while (bytes.size() < count) {
            pollfd waitFor{master_, POLLIN, 0};
            const int ready = poll(&waitFor, 1, idleMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const std::size_t wanted = std::min(sizeof chunk, count - bytes.size());
            const ssize_t got = read(master_, chunk, wanted);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // EIO: no slave open any more
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

    // Everything that arrives until the line has been quiet for `quietMs`.
    std::vector<std::uint8_t> ReadUntilQuiet(int quietMs = 100) const {
        return Read(static_cast<std::size_t>(-1), quietMs);
    }

private:
    [[noreturn]] void Fail(const char* what) {
        const int error = errno;
        CloseMaster();
        throw std::system_error(error, std::generic_category(), what);
    }

    int master_ = -1;
    std::string slavePath_;
};
