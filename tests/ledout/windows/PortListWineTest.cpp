// The port list from the registry as Wine fills it for the ports it knows (COM7 and COM12,
// see run-port-tests.sh).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ledout/PortList.h"

namespace {

// The port names under SERIALCOMM in the registry's order, read through the wide API.
std::vector<std::string> RegistryPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        wchar_t data[256];
        DWORD nameLength = 256;
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
            break;
        }
        if (type == REG_SZ) names.emplace_back(data, data + wcsnlen(data, dataSize / 2));
    }
    RegCloseKey(key);
    return names;
}

TEST(PortListWineTest, ListsThePortsTheSystemKnowsInTheRegistrysOrder) {
    ComPort::PortList ports;
    ASSERT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kOk);

    std::vector<std::string> names;
    for (const ComPort::PortInfo& port : ports) {
        names.push_back(port.name);
        EXPECT_EQ(port.description, "");
        EXPECT_EQ(port.hardwareId, "");
    }
    EXPECT_EQ(names, RegistryPorts());
    EXPECT_NE(std::find(names.begin(), names.end(), "COM7"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "COM12"), names.end());

    // Again: the same list, not a doubled one.
    ASSERT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kOk);
    EXPECT_EQ(ports.size(), names.size());
}

}  // namespace
