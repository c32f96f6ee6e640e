#pragma once

#include <memory>
#include <string>
#include <vector>

// One endpoint as the platform reports it: its id and its friendly name (either may be empty).
struct ListedEndpoint {
    std::string id;
    std::string name;
};

// The platform's side of listing endpoints, used for one enumeration on the calling thread.
// Failing steps return false and set `error` to the service's error text.
class EndpointLister {
public:
    virtual ~EndpointLister() = default;
    // Any thread: the enumeration in progress gives up its waits for the service at once.
    virtual void RequestStop() {}
    virtual bool Connect(std::string& error) = 0;
    // The active endpoints of one direction, in the platform's order: outputs (render) or
    // inputs (capture), or both.
    virtual bool List(bool outputs, bool inputs, std::vector<ListedEndpoint>& endpoints,
                      std::string& error) = 0;
};

using EndpointListerFactory = std::unique_ptr<EndpointLister> (*)();
