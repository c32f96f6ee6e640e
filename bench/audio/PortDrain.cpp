// A pseudo-terminal port for the program that is read as fast as it writes, for runs that
// measure something else. Writes the port's path to PATH_FILE once it is ready; on SIGTERM or
// SIGINT prints how many frames came, how many of them changed, and over how many seconds.
//
//   audio_port_drain FRAME_BYTES PATH_FILE

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PortRecorder.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s FRAME_BYTES PATH_FILE\n", argv[0]);
        return 2;
    }
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    // Blocked before the reader thread starts, so that only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    PortRecorder port(static_cast<std::size_t>(std::atol(argv[1])));
    if (port.SlavePath().empty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Written whole under another name first, so a reader never sees half a path.
    const std::string pathFile = argv[2];
    const std::string partial = pathFile + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr || std::fprintf(file, "%s\n", port.SlavePath().c_str()) < 0 ||
        std::fclose(file) != 0 || std::rename(partial.c_str(), pathFile.c_str()) != 0) {
        std::perror(pathFile.c_str());
        return 1;
    }
    const std::int64_t started = MonotonicNow();
    int received = 0;
    sigwait(&endSignals, &received);
    std::printf("frames %llu changed %zu seconds %.1f bad %llu\n",
                static_cast<unsigned long long>(port.Frames()), port.ChangedFrames(),
                static_cast<double>(MonotonicNow() - started) / 1e9,
                static_cast<unsigned long long>(port.BadFrames()));
    return 0;
}
