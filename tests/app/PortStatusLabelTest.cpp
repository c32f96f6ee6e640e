// The port label's words for a failed open: the port's own reason, and the advice the program
// adds where the user can do something about it.

#include <gtest/gtest.h>

#include "app/PortStatusLabel.h"
#include "ledout/OutputEngine.h"

namespace {

TEST(PortFailedTextTest, AddsTheDialoutAdviceToAPermissionFailureOnly) {
    const struct {
        const char* failure;
        bool permissionDenied;
        const char* text;
    } cases[] = {
        {"permission denied", true,
         "Failed to open ttyUSB0: permission denied: add the user to the dialout group (sudo "
         "usermod -aG dialout $USER), then log out and in again"},
        {"busy: another program has it open", false,
         "Failed to open ttyUSB0: busy: another program has it open"},
        {"", false, "Failed to open ttyUSB0"},
    };
    for (const auto& c : cases) {
        OutputState state;
        state.lastOpen = LedResult::kOpenFailed;
        state.openFailure = c.failure;
        state.openPermissionDenied = c.permissionDenied;
        EXPECT_EQ(PortFailedText("ttyUSB0", state).toStdString(), c.text) << c.failure;
    }
}

}  // namespace
