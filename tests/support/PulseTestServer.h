#pragma once

#include <string>

// A private PulseAudio server for one test process, started by scripts/pulse-test-server.sh
// in a temp dir of its own, with the null sink "pixtrel_test_sink" (default sink) and the pipe
// source "pixtrel_test_source" (default source, fed through SourceFifo()), both 48000 Hz
// stereo. Start() points this process's PulseAudio clients at it.
class PulseTestServer {
public:
    static constexpr const char* kSink = "pixtrel_test_sink";
    static constexpr const char* kSinkDescription = "Pixtrel Test Sink";
    static constexpr const char* kSource = "pixtrel_test_source";
    static constexpr const char* kSourceDescription = "Pixtrel Test Source";

    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    bool Start(std::string& error);
    // Ends the server at once, as a crash would.
    void Kill();
    void Pause();
    void Resume();
    // Runs pactl against this server; returns its standard output, empty on failure.
    std::string Pactl(const std::string& arguments) const;

    const std::string& Directory() const { return directory_; }
    std::string SourceFifo() const { return directory_ + "/source.fifo"; }

private:
    void SignalServer(int signal) const;

    std::string directory_;
    bool started_ = false;
};

// Fails the test when PIXTREL_REQUIRE_PULSE=1, else skips it; for tests that need a server.
#define PIXTREL_START_PULSE_OR_SKIP(server)                                         \
    do {                                                                            \
        std::string startError_;                                                    \
        if (!(server).Start(startError_)) {                                         \
            if (PulseRequired()) FAIL() << "no PulseAudio server: " << startError_; \
            GTEST_SKIP() << "no PulseAudio server (" << startError_                 \
                         << "); set PIXTREL_REQUIRE_PULSE=1 to fail instead";       \
        }                                                                           \
    } while (false)

bool PulseRequired();
