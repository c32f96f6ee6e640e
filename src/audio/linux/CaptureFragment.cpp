#include "audio/linux/CaptureFragment.h"

using namespace std::chrono_literals;

// PulseAudio hands a sink's audio to its monitor when the sink renders it, up to one sink block
// before it plays, and the block follows the shortest fragment asked of the monitor: 20 ms
// fragments reach the program as soon as 10 ms ones (measured), and wake it and the server half
// as often. PipeWire's PulseAudio server hands audio on later, and longer fragments made it
// later still (6 ms at the median, measured), so there and on any server not known here the
// fragments stay short.
std::chrono::milliseconds CaptureFragmentFor(std::string_view serverName) {
    return serverName == "pulseaudio" ? 20ms : 10ms;
}
