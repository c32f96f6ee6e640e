#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/AudioDevices.h"
#include "audio/EndpointLister.h"

// Lists endpoints on a thread of its own, so that the thread that asks (the GUI thread) never
// waits for a sound server, which may take up to its 5 s reply bound or hang. One listing at a
// time: a new one stops the one in progress first.
class EndpointListing {
public:
    // Called on the listing thread with Enumerate's result and list.
    using Done = std::function<void(bool listed, std::vector<AudioDeviceInfo> devices)>;

    // The listing thread logs to `log`, which must outlive it (see Stop).
    EndpointListing(Logger& log, EndpointListerFactory factory) : log_(log), factory_(factory) {}
    ~EndpointListing() { Stop(); }
    EndpointListing(const EndpointListing&) = delete;
    EndpointListing& operator=(const EndpointListing&) = delete;

    void Begin(EndpointDirection flow, Done done);
    // Stops the listing in progress (its waits end at once) and joins its thread; its Done may
    // still have been called.
    void Stop();

private:
    Logger& log_;
    EndpointListerFactory factory_;
    std::unique_ptr<EndpointLister> lister_;
    std::thread thread_;
};
