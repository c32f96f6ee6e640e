// The app tests need one QApplication for the whole run, on the offscreen platform so that
// they run without a display and always see the same single screen.

#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

#include "support/TempDir.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Whatever a test does not point elsewhere stays inside this folder.
    TempDir home;
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
