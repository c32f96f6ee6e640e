// The built program with a port that is not what the settings say it is.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "ledout/Ws2812.h"
#include "support/Eventually.h"
#include "support/PtyPair.h"
#include "support/Ws2812LineDecoder.h"

namespace {

// Replaces the link in one step, as a device node appears under the same name.
void PointLink(const std::string& link, const std::string& target) {
    const std::string next = link + ".next";
    ASSERT_EQ(symlink(target.c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), link.c_str()), 0);
}

// True once the process holds `device` open.
bool HoldsOpen(pid_t pid, const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == device) return true;
    }
    return false;
}

Settings TurnOffAtExit(const std::string& portName) {
    Settings settings;
    settings.serialPort.name = portName;
    settings.ws2812.ledCount = 3;
    settings.ws2812.turnOffOnClose = true;
    return settings;
}

}  // namespace

// A slip in the port name: the program runs on without a port, and a file at that name keeps
// its bytes and its time stamp through the start and the black frame at exit.
TEST(ProgramPortTest, PathThatIsNotASerialPortIsRefusedAndLeftAsItWas) {
    TempDir temp;
    const std::string regularFile = temp / "ttyUSB0";
    const std::string fileText = "notes, not a port\n";
    WriteTextFile(regularFile, fileText);
    const timespec oldTimes[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, regularFile.c_str(), oldTimes, 0), 0);

    for (const std::string& path : {std::string("/dev/null"), regularFile}) {
        SCOPED_TRACE(path);
        ProgramRun run;
        ASSERT_NO_FATAL_FAILURE(run.Start(TurnOffAtExit(path)));
        ASSERT_NO_FATAL_FAILURE(run.WaitForLog("Application started\n"));
        // The port opens on the output thread, which may finish after the start-up.
        ASSERT_NO_FATAL_FAILURE(run.WaitForLog(path + " is not a serial port\n"));
        EXPECT_NE(run.Log().find("COM port open failed\n"), std::string::npos);
        EXPECT_NE(run.Log().find(path + " is not a serial port\n"), std::string::npos);

        ASSERT_NO_FATAL_FAILURE(run.EndWith(SIGTERM));
        EXPECT_EQ(run.Log().find("UART write failed"), std::string::npos) << run.Log();
    }

    EXPECT_EQ(ReadTextFile(regularFile), fileText);
    struct stat status {};
    ASSERT_EQ(stat(regularFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, oldTimes[1].tv_sec);
}

// The adapter was unplugged and plugged back in while nothing was written: the port's
// descriptor is dead, and only the black frame at exit finds out. It still reaches the strip.
TEST(ProgramPortTest, BlackFrameAtExitReachesARepluggedAdapter) {
    ProgramRun program;
    const std::string link = program.temp / "ttyUSB0";
    auto adapter = std::make_unique<PtyPair>();
    ASSERT_NO_FATAL_FAILURE(PointLink(link, adapter->SlavePath()));
    Settings settings = TurnOffAtExit(link);
    settings.frmMain.activeTabIndex = 1;
    ASSERT_NO_FATAL_FAILURE(program.Start(settings));
    ASSERT_NO_FATAL_FAILURE(program.WaitForLog("Application started\n"));
    ASSERT_EQ(program.Log().find("COM port open failed"), std::string::npos) << program.Log();
    // The port opens on the output thread, which may finish after the start-up; pulled out
    // before that, the adapter would simply be opened anew.
    ASSERT_TRUE(Eventually([&] { return HoldsOpen(program.Pid(), adapter->SlavePath()); }));

    adapter->CloseMaster();
    PtyPair pluggedIn;
    ASSERT_NO_FATAL_FAILURE(PointLink(link, pluggedIn.SlavePath()));
    ASSERT_NO_FATAL_FAILURE(program.EndWith(SIGTERM));

    const Ws2812DecodeResult received = DecodeWs2812Line(pluggedIn.ReadUntilQuiet(200));
    EXPECT_EQ(received.error, "");
    EXPECT_EQ(received.leds, std::vector<Ws2812Color>(3));
    EXPECT_NE(program.Log().find("WS2812: UART write failed, closing port\n"), std::string::npos);
}
