/*
 * Adapts PulseConnection and the info queries to EndpointLister. Sinks are listed as outputs and
 * non-monitor sources as inputs, each as its name and description. Connect must succeed before
 * List.
 */
#include "audio/linux/PulseEndpointLister.h"

#include "audio/linux/PulseConnection.h"
#include "audio/linux/PulseQueries.h"

namespace {

class PulseEndpointLister final : public EndpointLister {
public:
    void RequestStop() override {
        if (connection_.Valid()) connection_.RequestStop();
    }

    bool Connect(std::string& error) override {
        // Without a loop nothing else on the connection may be called, so this fails first.
        if (!connection_.Valid()) {
            error = pa_strerror(PA_ERR_INTERNAL);
            return false;
        }
        return connection_.Connect(error);
    }

    bool List(bool outputs, bool inputs, std::vector<ListedEndpoint>& endpoints,
              std::string& error) override {
        std::vector<PulseEndpoint> found;
        if (outputs) {
            if (!ListSinks(connection_, found, error)) return false;
            for (const PulseEndpoint& sink : found)
                endpoints.push_back({sink.name, sink.description});
        }
        if (inputs) {
            // found is replaced, not appended to, so the sinks are not listed again. A failure
            // here returns false with the outputs already appended.
            if (!ListSources(connection_, found, error)) return false;
            for (const PulseEndpoint& source : found) {
                if (!source.isMonitor) endpoints.push_back({source.name, source.description});
            }
        }
        return true;
    }

private:
    PulseConnection connection_;
};

}  // namespace

std::unique_ptr<EndpointLister> CreatePulseEndpointLister() {
    return std::make_unique<PulseEndpointLister>();
}
