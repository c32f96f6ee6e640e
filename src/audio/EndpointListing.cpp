/*
 * Runs one enumeration per Begin on a new thread, after stopping and joining the previous one.
 * Stop signals the lister, joins the thread, then frees the lister.
 */
#include "audio/EndpointListing.h"

#include <utility>

void EndpointListing::Begin(EndpointDirection flow, Done done) {
    Stop();
    lister_ = factory_();
    EndpointLister* lister = lister_.get();
    thread_ = std::thread([this, flow, lister, done = std::move(done)] {
        std::vector<AudioDeviceInfo> devices;
        const bool listed = AudioDevices::Enumerate(log_, flow, devices, *lister);
        done(listed, std::move(devices));
    });
}

void EndpointListing::Stop() {
    if (!thread_.joinable()) return;
    lister_->RequestStop();
    thread_.join();
    lister_.reset();
}
