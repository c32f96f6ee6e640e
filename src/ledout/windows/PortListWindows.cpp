#include <windows.h>

#include <vector>

#include "ledout/PortList.h"
#include "ledout/SystemPorts.h"
#include "ledout/windows/PortListKey.h"

// The ports Windows has a device for: every string value of the SERIALCOMM key maps a device
// object (not used) to a port name, in the registry's own order. The list is left unsorted,
// as Windows users know it from other programs.
namespace ComPort {

namespace {

struct KeyPlace {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string path = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
};

KeyPlace& Place() {
    static KeyPlace place;
    return place;
}

class OpenKey {
public:
    explicit OpenKey(HKEY key) : key_(key) {}
    ~OpenKey() { RegCloseKey(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_;
};

}  // namespace

PortListResult ReadSystemPorts(std::vector<PortInfo>& found) {
    HKEY opened = nullptr;
    // A machine that never had a serial port has no such key at all: that is no table to read
    // either, and the caller says so.
    if (RegOpenKeyExA(Place().root, Place().path.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
        ERROR_SUCCESS) {
        return PortListResult::kCannotRead;
    }
    const OpenKey key(opened);
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return PortListResult::kCannotRead;
    }
    // The data size counts the stored UTF-16 text, twice what the narrow read delivers: the
    // whole size is more than enough, and one byte more ends a value stored without its
    // terminator.
    std::vector<char> name(longestName + 1);
    std::vector<char> data(longestData + 1);

    for (DWORD index = 0; index < values; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size() - 1);
        DWORD type = 0;
        // A value that cannot be read ends the list; what was read so far stays.
        if (RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS) {
            break;
        }
        if (type != REG_SZ) continue;
        data[dataSize] = '\0';
        found.push_back({std::string(data.data()), {}, {}});
    }
    return PortListResult::kOk;
}

void SetPortListKey(HKEY root, const std::string& path) {
    Place() = {root, path};
}

// No driver names on Windows: the adapter check that uses them reads Linux's sysfs.
std::string DriverOfPort(const std::string&) {
    return {};
}

}  // namespace ComPort
