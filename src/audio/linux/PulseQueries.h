#pragma once

#include <pulse/pulseaudio.h>

#include <string>
#include <vector>

#include "audio/linux/PulseConnection.h"

// What the program needs to know of one sink or source.
struct PulseEndpoint {
    std::string name;
    std::string description;
    // A sink's monitor source; for a source, set when it is the monitor of a sink.
    std::string monitorSource;
    bool isMonitor = false;
    pa_sample_spec sampleSpec{};
    pa_channel_map channelMap{};
};

// Blocking queries on a connected PulseConnection, bounded by its reply time-out. A name the
// server does not know fails with the server's "No such entity".
bool GetSink(PulseConnection& connection, const std::string& name, PulseEndpoint& sink,
             std::string& error);
bool GetSource(PulseConnection& connection, const std::string& name, PulseEndpoint& source,
               std::string& error);
bool ListSinks(PulseConnection& connection, std::vector<PulseEndpoint>& sinks, std::string& error);
bool ListSources(PulseConnection& connection, std::vector<PulseEndpoint>& sources,
                 std::string& error);
// The server's default sink and source names (empty when it has none).
bool GetDefaults(PulseConnection& connection, std::string& defaultSink, std::string& defaultSource,
                 std::string& error);
// The name the server gives itself ("pulseaudio", or PipeWire's "PulseAudio (on PipeWire ...)").
bool GetServerName(PulseConnection& connection, std::string& name, std::string& error);
