/*
 * Turns PulseAudio's asynchronous introspection calls into blocking ones. Each query starts a
 * pa_operation whose callback fills a request struct on the caller's stack.
 * PulseConnection::Complete then runs the loop until the callback marks the request done, and
 * cancels the operation on failure, so the callback cannot touch the struct after return. Info
 * callbacks add one PulseEndpoint per entry and mark the end of the list. The server-info callback
 * copies the names once.
 */
#include "audio/linux/PulseQueries.h"

namespace {

// libpulse may leave string fields null; they become empty strings.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

PulseEndpoint FromInfo(const pa_sink_info& info) {
    PulseEndpoint endpoint;
    endpoint.name = Text(info.name);
    endpoint.description = Text(info.description);
    endpoint.monitorSource = Text(info.monitor_source_name);
    endpoint.sampleSpec = info.sample_spec;
    endpoint.channelMap = info.channel_map;
    return endpoint;
}

PulseEndpoint FromInfo(const pa_source_info& info) {
    PulseEndpoint endpoint;
    endpoint.name = Text(info.name);
    endpoint.description = Text(info.description);
    // monitor_of_sink holds a sink index for a monitor and PA_INVALID_INDEX otherwise;
    // monitorSource is left empty for a source.
    endpoint.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    endpoint.sampleSpec = info.sample_spec;
    endpoint.channelMap = info.channel_map;
    return endpoint;
}

// Collects the answers of one info query; eol < 0 is the server's refusal.
struct InfoRequest {
    std::vector<PulseEndpoint> endpoints;
    bool done = false;
    bool failed = false;
};

template <typename Info>
void OnInfo(pa_context*, const Info* info, int eol, void* userdata) {
    auto* request = static_cast<InfoRequest*>(userdata);
    // The callback runs with eol 0 for each entry, then once more with eol 1 at the end or
    // negative on an error. A by-name query of an unknown name ends with eol below 0, and failed
    // is then set.
    if (eol != 0 || info == nullptr) {
        request->failed = eol < 0;
        request->done = true;
        return;
    }
    request->endpoints.push_back(FromInfo(*info));
}

bool Finish(PulseConnection& connection, pa_operation* operation, InfoRequest& request,
            std::string& error) {
    // Complete fails on a refused operation, a time-out, a failed context or a stop. A done
    // request with failed set is a server error, whose code the context holds.
    if (!connection.Complete(
            operation, [&] { return request.done; }, error))
        return false;
    if (request.failed) {
        error = connection.LastError();
        return false;
    }
    return true;
}

bool GetOne(PulseConnection& connection, pa_operation* operation, InfoRequest& request,
            PulseEndpoint& endpoint, std::string& error) {
    if (!Finish(connection, operation, request, error)) return false;
    // A reply that ended without error but had no entry is reported as no such entity.
    if (request.endpoints.empty()) {
        error = pa_strerror(PA_ERR_NOENTITY);
        return false;
    }
    endpoint = request.endpoints.front();
    return true;
}

}  // namespace

bool GetSink(PulseConnection& connection, const std::string& name, PulseEndpoint& sink,
             std::string& error) {
    InfoRequest request;
    // request lives in this frame; GetOne, through Complete, cancels the operation before the
    // frame ends.
    pa_operation* operation = pa_context_get_sink_info_by_name(connection.Context(), name.c_str(),
                                                               OnInfo<pa_sink_info>, &request);
    return GetOne(connection, operation, request, sink, error);
}

bool GetSource(PulseConnection& connection, const std::string& name, PulseEndpoint& source,
               std::string& error) {
    InfoRequest request;
    pa_operation* operation = pa_context_get_source_info_by_name(connection.Context(), name.c_str(),
                                                                 OnInfo<pa_source_info>, &request);
    return GetOne(connection, operation, request, source, error);
}

bool ListSinks(PulseConnection& connection, std::vector<PulseEndpoint>& sinks, std::string& error) {
    InfoRequest request;
    pa_operation* operation =
        pa_context_get_sink_info_list(connection.Context(), OnInfo<pa_sink_info>, &request);
    if (!Finish(connection, operation, request, error)) return false;
    // On success sinks is replaced by move; on failure it is left as it was.
    sinks = std::move(request.endpoints);
    return true;
}

bool ListSources(PulseConnection& connection, std::vector<PulseEndpoint>& sources,
                 std::string& error) {
    InfoRequest request;
    pa_operation* operation =
        pa_context_get_source_info_list(connection.Context(), OnInfo<pa_source_info>, &request);
    if (!Finish(connection, operation, request, error)) return false;
    sources = std::move(request.endpoints);
    return true;
}

namespace {

struct ServerRequest {
    std::string name;
    std::string defaultSink;
    std::string defaultSource;
    bool done = false;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* request = static_cast<ServerRequest*>(userdata);
    // A null info still ends the wait; the names then stay empty.
    if (info != nullptr) {
        request->name = Text(info->server_name);
        request->defaultSink = Text(info->default_sink_name);
        request->defaultSource = Text(info->default_source_name);
    }
    request->done = true;
}

// request must outlive this call; Complete cancels the operation on failure, so the callback
// cannot write to it afterwards.
bool QueryServer(PulseConnection& connection, ServerRequest& request, std::string& error) {
    pa_operation* operation =
        pa_context_get_server_info(connection.Context(), OnServerInfo, &request);
    return connection.Complete(
        operation, [&] { return request.done; }, error);
}

}  // namespace

bool GetDefaults(PulseConnection& connection, std::string& defaultSink, std::string& defaultSource,
                 std::string& error) {
    ServerRequest request;
    if (!QueryServer(connection, request, error)) return false;
    defaultSink = request.defaultSink;
    defaultSource = request.defaultSource;
    return true;
}

bool GetServerName(PulseConnection& connection, std::string& name, std::string& error) {
    ServerRequest request;
    if (!QueryServer(connection, request, error)) return false;
    name = request.name;
    return true;
}
