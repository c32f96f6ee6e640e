#pragma once

#include <pulse/stream.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "PulseClient.h"

// A plain client of the default sink's monitor that records as the program does (float
// stereo, fragments as long as the program's) and notes when sound first reaches it after
// silence. That is the earliest moment a capture of the monitor can know of a burst, taken
// without any timing that the server reports: the time from it to the program's first changed
// frame is what the program itself adds, whatever the server. Its fragments must not be
// shorter than the program's: the shortest fragment of any client of the monitor sets the
// sink's block, and so when audio reaches both.
class MonitorListener {
public:
    static constexpr std::uint32_t kRate = 48000;

    MonitorListener(PulseClient& client, unsigned fragmentMs);
    ~MonitorListener();
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;

    // Starts recording on the client's connection; an empty string on success, else the reason.
    std::string Start();

    // From now on, the next fragment that carries sound is noted.
    void Listen();
    // When that fragment arrived, in nanoseconds on CLOCK_MONOTONIC; -1 while none has.
    std::int64_t HeardNs() const { return heardNs_.load(); }

private:
    static void OnReadable(pa_stream* stream, std::size_t bytes, void* self);
    void Read();

    PulseClient& client_;
    unsigned fragmentMs_;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> listening_{false};
    std::atomic<std::int64_t> heardNs_{-1};
};
