// The login registration in the registry's per-user Run key, in the registry of the test's
// own Wine prefix (or of the Windows user running it).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/Autostart.h"
#include "app/windows/RegistryAutostartStore.h"

namespace {

// A value name of this run's own, removed again at the end.
class AutostartRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        HKEY run = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, RegistryAutostartStore::kRunKey, 0, KEY_WRITE, &run) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(run, name_.c_str());
            RegCloseKey(run);
        }
    }

    // Writes the value directly, as another program (or the user in regedit) would.
    void WriteValue(DWORD type, const std::string& text) {
        HKEY run = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, RegistryAutostartStore::kRunKey, 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &run, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExA(run, name_.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
        RegCloseKey(run);
    }

    bool ValueExists() {
        return RegGetValueA(HKEY_CURRENT_USER, RegistryAutostartStore::kRunKey, name_.c_str(),
                            RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    const std::string name_ = "PixtrelTest" + std::to_string(GetCurrentProcessId());
    const std::string data_ = "\"C:\\Tools\\Pixtrel\\pixtrel.exe\"";
};

TEST_F(AutostartRegistryTest, RegisteredEntryIsFoundAndRemoved) {
    ASSERT_TRUE(RegisterAutostart(name_, data_));
    EXPECT_TRUE(ValueExists());
    EXPECT_TRUE(IsAutostartRegistered(name_, data_));

    EXPECT_TRUE(UnregisterAutostart(name_));
    EXPECT_FALSE(ValueExists());
    EXPECT_FALSE(IsAutostartRegistered(name_, data_));
    // Removing what is not there is no failure: the program is not registered either way.
    EXPECT_TRUE(UnregisterAutostart(name_));
}

// Only the exact text, stored as REG_SZ, is this program's registration.
TEST_F(AutostartRegistryTest, OnlyTheExactTextOfTypeStringCounts) {
    struct Case {
        const char* what;
        DWORD type;
        std::string stored;
        bool registered;
    };
    const Case cases[] = {
        {"the same text", REG_SZ, data_, true},
        {"the path without quotes", REG_SZ, "C:\\Tools\\Pixtrel\\pixtrel.exe", false},
        {"other letter case", REG_SZ, "\"c:\\tools\\pixtrel\\pixtrel.exe\"", false},
        {"an expandable string", REG_EXPAND_SZ, data_, false},
        {"an empty text", REG_SZ, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteValue(c.type, c.stored);
        EXPECT_EQ(IsAutostartRegistered(name_, data_), c.registered);
    }
}

// The entry names the running executable: its file name without extension, and its full path
// in double quotes.
TEST(AutostartEntry, NamesTheRunningExecutable) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::string name;
    std::string data;
    GetAutostartEntry(name, data);
    EXPECT_EQ(name, "autostart_tests");
    EXPECT_EQ(data, "\"" + std::string(path, length) + "\"");
}

}  // namespace
