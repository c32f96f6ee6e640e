// The port list read from a registry key of the test's own, laid out as Windows lays out
// SERIALCOMM: values named after device objects whose data are the port names.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledout/PortList.h"
#include "ledout/windows/PortListKey.h"

namespace {

const std::string kKey =
    "Software\\PixtrelTest\\SERIALCOMM-" + std::to_string(GetCurrentProcessId());

struct Value {
    std::string name;
    DWORD type;
    std::string data;
};

class PortListWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ComPort::SetPortListKey(HKEY_CURRENT_USER, kKey); }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str());
        ComPort::SetPortListKey(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    }

    static void MakeKey(const std::vector<Value>& values) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const Value& value : values) {
            const DWORD size = static_cast<DWORD>(value.data.size() + (value.type == REG_SZ));
            EXPECT_EQ(RegSetValueExA(key, value.name.c_str(), 0, value.type,
                                     reinterpret_cast<const BYTE*>(value.data.c_str()), size),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const ComPort::PortInfo& port : ports) {
            names.push_back(port.name);
            EXPECT_EQ(port.description, "");
            EXPECT_EQ(port.hardwareId, "");
        }
        return names;
    }

    ComPort::PortList ports;
};

// Only plain strings are ports; the list keeps the registry's order (COM10 between COM3 and
// COM1: nothing sorts it), and a second enumeration gives the same list, not a doubled one.
TEST_F(PortListWindowsTest, StringValuesInTheRegistrysOrder) {
    ASSERT_NO_FATAL_FAILURE(MakeKey({
        {"\\Device\\Serial0", REG_SZ, "COM3"},
        {"\\Device\\Serial1", REG_BINARY, std::string("\x01\x02\x03", 3)},
        {"\\Device\\Serial2", REG_SZ, "COM10"},
        {"\\Device\\Serial3", REG_DWORD, std::string("\x07\x00\x00\x00", 4)},
        {"\\Device\\Serial4", REG_EXPAND_SZ, std::string("COM4\0", 5)},
        {"\\Device\\Serial5", REG_SZ, "COM1"},
    }));
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kOk);
        EXPECT_EQ(Names(), (std::vector<std::string>{"COM3", "COM10", "COM1"}));
    }
}

// A key without values is a machine without ports; no key at all is a table that cannot be
// read, and either way nothing from before stays.
TEST_F(PortListWindowsTest, EmptyKeyIsAnEmptyListAndAMissingOneCannotBeRead) {
    ports.push_back({"COM9", "", ""});
    ASSERT_NO_FATAL_FAILURE(MakeKey({}));
    EXPECT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kOk);
    EXPECT_TRUE(ports.empty());

    ports.push_back({"COM9", "", ""});
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kCannotRead);
    EXPECT_TRUE(ports.empty());
}

}  // namespace
