#include "audio/linux/CaptureFragment.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Longer fragments only where the server hands audio on early enough to hide them.
TEST(CaptureFragmentTest, LongerFragmentsOnlyOnPulseAudioItself) {
    const struct {
        const char* serverName;
        std::chrono::milliseconds fragment;
    } cases[] = {
        {"pulseaudio", 20ms},
        {"PulseAudio (on PipeWire 0.3.65)", 10ms},
        {"PulseAudio (on PipeWire 1.2.7)", 10ms},
        {"", 10ms},
        {"pulseaudio-fork", 10ms},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureFragmentFor(c.serverName), c.fragment) << '"' << c.serverName << '"';
    }
}
