#pragma once

#include <string>

// A private PulseAudio server for one test process, started by scripts/pulse-test-server.sh
// in a temp dir of its own (or a PipeWire stack with its PulseAudio server, started by
// scripts/pipewire-test-server.sh, when PIXTREL_TEST_SOUND_SERVER=pipewire), with the null sink
// "pixtrel_test_sink" (default sink) and the pipe source "pixtrel_test_source" (default source, fed
// through SourceFifo()), both 48000 Hz stereo. Start() points this process's PulseAudio clients at
// it.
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
    // Points this process's PulseAudio clients at the server; Start does it too.
    void PointClientsHere() const;
    // Ends the server at once, as a crash would (for PipeWire: pipewire-pulse, the process a
    // PulseAudio client talks to). Start() brings it back.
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

bool PulseRequired();

// One server for the whole test process, started at the first call, for tests that only play
// into it, capture from it or list it; tests that kill, pause or reconfigure a server start
// their own. Each call points this process's clients back at it. Null when it cannot start.
PulseTestServer* SharedPulseServer(std::string& error);

// Fails the test when PIXTREL_REQUIRE_PULSE=1, else skips it; for tests that need a server.
#define PIXTREL_SKIP_WITHOUT_PULSE(started, error)                            \
    do {                                                                      \
        if (!(started)) {                                                     \
            if (PulseRequired()) FAIL() << "no PulseAudio server: " << error; \
            GTEST_SKIP() << "no PulseAudio server (" << error                 \
                         << "); set PIXTREL_REQUIRE_PULSE=1 to fail instead"; \
        }                                                                     \
    } while (false)

#define PIXTREL_START_PULSE_OR_SKIP(server)                                   \
    do {                                                                      \
        std::string startError_;                                              \
        PIXTREL_SKIP_WITHOUT_PULSE((server).Start(startError_), startError_); \
    } while (false)

#define PIXTREL_SHARED_PULSE_OR_SKIP()                                                        \
    do {                                                                                      \
        std::string sharedError_;                                                             \
        PIXTREL_SKIP_WITHOUT_PULSE(SharedPulseServer(sharedError_) != nullptr, sharedError_); \
    } while (false)
