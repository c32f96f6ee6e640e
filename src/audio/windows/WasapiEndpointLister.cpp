#include "audio/windows/WasapiEndpointLister.h"

// clang-format off
#include <windows.h>
#include <initguid.h>
#include <mmdeviceapi.h>
#include <functiondiscoverykeys_devpkey.h>
// clang-format on

#include "audio/windows/ComSupport.h"

namespace {

// The friendly name, or empty when the endpoint has none that can be read.
std::string FriendlyName(IMMDevice* device) {
    ComRef<IPropertyStore> store;
    if (FAILED(device->OpenPropertyStore(STGM_READ, store.Put()))) return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    std::string name;
    if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR)
        name = Utf8FromWide(value.pwszVal);
    PropVariantClear(&value);
    return name;
}

ListedEndpoint Describe(IMMDevice* device) {
    ListedEndpoint endpoint;
    LPWSTR id = nullptr;
    if (SUCCEEDED(device->GetId(&id)) && id != nullptr) {
        endpoint.id = Utf8FromWide(id);
        CoTaskMemFree(id);
    }
    endpoint.name = FriendlyName(device);
    return endpoint;
}

// Joins COM on the listing thread in Connect and leaves it when the list is taken, on that
// same thread: the lister itself is destroyed on the thread that asked for the list.
class WasapiEndpointLister final : public EndpointLister {
public:
    ~WasapiEndpointLister() override { Leave(); }

    bool Connect(std::string& error) override {
        return EnterWithEnumerator(apartment_, enumerator_, error);
    }

    bool List(bool outputs, bool inputs, std::vector<ListedEndpoint>& endpoints,
              std::string& error) override {
        const EDataFlow flow = outputs && inputs ? eAll : inputs ? eCapture : eRender;
        const bool listed = ListFlow(flow, endpoints, error);
        Leave();
        return listed;
    }

private:
    bool ListFlow(EDataFlow flow, std::vector<ListedEndpoint>& endpoints, std::string& error) {
        ComRef<IMMDeviceCollection> collection;
        HRESULT result =
            enumerator_->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.Put());
        if (FAILED(result)) {
            error = HresultText(result);
            return false;
        }
        UINT count = 0;
        result = collection->GetCount(&count);
        if (FAILED(result)) {
            error = CallFailedText("GetCount", result);
            return false;
        }
        for (UINT index = 0; index < count; ++index) {
            // An endpoint that cannot be read is left out, as one without an id is.
            ComRef<IMMDevice> device;
            if (FAILED(collection->Item(index, device.Put())) || !device) continue;
            endpoints.push_back(Describe(device.Get()));
        }
        return true;
    }

    void Leave() {
        enumerator_.Reset();
        apartment_.Leave();
    }

    ComApartment apartment_;
    ComRef<IMMDeviceEnumerator> enumerator_;
};

}  // namespace

std::unique_ptr<EndpointLister> CreateWasapiEndpointLister() {
    return std::make_unique<WasapiEndpointLister>();
}
