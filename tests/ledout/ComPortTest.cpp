/*
 * Tests ComPort, the serial-port layer for the LED output, against pseudo-terminals. Open must put
 * any rate and a raw mode without flow control on the device, refuse anything that is not a
 * terminal, refuse a device held by another handle in this process or another process, and give
 * each failure's reason in both the log and the OpenReport. Each ComPortTest gets a fresh PtyPair
 * and closes its handle in TearDown. Forked children check the cases that need another user or
 * another holder of the device.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "TtySettingsProbe.h"
#include "ledout/ComPort.h"
#include "ledout/PortIo.h"
#include "ledout/SerialPort.h"
#include "log/Log.h"
#include "support/LogCapture.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

constexpr int kBaud = 2000000;
// The log of an open refused because the device is held (another open, in this process or any).
std::vector<std::string> BusyLog(const std::string& path) {
    return {"COM port open failed\n", path + ": busy: another program has it open\n"};
}

// Opens the device on a handle of its own and closes it again; true when that worked.
bool CanOpenElsewhere(const std::string& path) {
    // An open here is refused while any handle holds the device, so success shows the device is
    // free; the handle is closed again either way, so the check itself leaves nothing held.
    ComPort::Handle other = ComPort::kInvalidHandle;
    Logger log;
    const LedResult result = ComPort::Open(log, other, path, kBaud);
    ComPort::Close(other);
    return result == LedResult::kOk;
}

// Leaves the device set up as a terminal (line editing, echo, CR/LF mapping, XON/XOFF, RTS/CTS,
// two stop bits), so that what Open changes shows.
void MakeCooked(const std::string& path) {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    tio.c_iflag |= ICRNL | IXON | IXOFF | ISTRIP | BRKINT;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    tio.c_cflag |= CRTSCTS | CSTOPB;
    // CLOCAL and CREAD are cleared so that the test can see Open set them back.
    tio.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | CREAD);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
    close(fd);
}

class ComPortTest : public ::testing::Test {
protected:
    // Close on an invalid handle does nothing, so tests that end with port_ already closed are
    // fine here.
    void TearDown() override { ComPort::Close(port_); }

    PtyPair pty_;
    LogCapture log_;
    // Open sets port_ on success and leaves it invalid on every failure the tests below check.
    ComPort::Handle port_ = ComPort::kInvalidHandle;
};

// A name without a leading slash, pts/3 included, is put under /dev; an absolute path is used as
// given.
TEST(ComPortDevicePath, NamesGoToDevAndPathsStayAsTheyAre) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"ttyACM1", "/dev/ttyACM1"},
        {"pts/3", "/dev/pts/3"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ComPort::DevicePath(c.name), c.path) << c.name;
}

TEST(SerialPortTest, StartsClosed) {
    Logger log;
    const SerialPort port(log);
    EXPECT_EQ(port.NativeHandle(), ComPort::kInvalidHandle);
    EXPECT_FALSE(port.IsOpen());
}

class ComPortBaudTest : public ComPortTest, public ::testing::WithParamInterface<int> {};

TEST_P(ComPortBaudTest, OpenSetsAnyBaudRateRawWithoutFlowControl) {
    // The device is made cooked first, so every flag checked below shows what Open itself changed
    // rather than what the pty already had.
    ASSERT_NO_FATAL_FAILURE(MakeCooked(pty_.SlavePath()));
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), GetParam()), LedResult::kOk);
    ASSERT_NE(port_, ComPort::kInvalidHandle);
    // A successful open logs nothing.
    EXPECT_TRUE(log_.Lines().empty());

    const std::optional<TtySettings> settings = ReadTtySettings(port_);
    ASSERT_TRUE(settings.has_value());
    // Both directions run at the asked rate, 1234567 too, which no standard rate table holds.
    EXPECT_EQ(settings->outputSpeed, static_cast<unsigned>(GetParam()));
    EXPECT_EQ(settings->inputSpeed, static_cast<unsigned>(GetParam()));
    EXPECT_FALSE(settings->canonical);
    EXPECT_FALSE(settings->echo);
    EXPECT_FALSE(settings->signals);
    EXPECT_FALSE(settings->outputProcessing);
    EXPECT_FALSE(settings->inputTranslation);
    EXPECT_FALSE(settings->softwareFlowControl);
    EXPECT_FALSE(settings->hardwareFlowControl);
    EXPECT_FALSE(settings->parity);
    EXPECT_FALSE(settings->twoStopBits);
    EXPECT_TRUE(settings->local);
    EXPECT_TRUE(settings->receiver);
}

// Standard rates and rates no table holds (the strip wants bit-times of about 0.4-0.5 us).
INSTANTIATE_TEST_SUITE_P(Rates, ComPortBaudTest,
                         ::testing::Values(9600, 115200, 2000000, 2500000, 1234567));

// A rate of 0 or less is no rate: refused before the device is touched, which keeps its rate.
TEST_F(ComPortTest, BaudRateOfZeroOrLessIsRefusedWithTheReason) {
    // Each round first opens at 115200, so port_ is open and the device has a known rate; the
    // refused open must then leave port_ invalid and the device still at 115200.
    for (int baud : {0, -100, -2000000}) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), 115200), LedResult::kOk);
        log_.Clear();
        ComPort::OpenReport report;
        EXPECT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), baud, &report),
                  LedResult::kOpenFailed);
        EXPECT_EQ(port_, ComPort::kInvalidHandle);
        const std::string why =
            "baud rate " + std::to_string(baud) + " is not valid, it must be above 0";
        EXPECT_EQ(report.failure, why);
        EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"COM port open failed\n",
                                                          pty_.SlavePath() + ": " + why + "\n"}));
        // A fresh descriptor is needed to read the rate, since port_ is invalid after the refusal.
        const int fd = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::optional<TtySettings> settings = ReadTtySettings(fd);
        close(fd);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->outputSpeed, 115200u);
    }
}

// The device's rate is read back after the settings: a pseudo-terminal keeps any rate.
TEST_F(ComPortTest, OpenReportsTheRateTheDeviceRunsAt) {
    ComPort::OpenReport report;
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), 1234567, &report), LedResult::kOk);
    // deviceBaud is read back from the device, and a pty keeps the asked rate; failure stays empty
    // on success.
    EXPECT_EQ(report.deviceBaud, 1234567);
    EXPECT_EQ(report.failure, "");
    EXPECT_TRUE(log_.Lines().empty()) << "no line about another rate";
}

// The words for every errno an open of a device gives in practice; anything else is the
// system's own text.
TEST(ComPortOpenErrorText, SaysWhyAndWhatToDo) {
    const std::string permission = "permission denied";
    const std::string busy = "busy: another program has it open";
    const std::string missing = "missing: no such device (is the adapter plugged in?)";
    // EBUSY and EWOULDBLOCK are both reported as busy, four errnos as missing, and EIO and EISDIR
    // fall through to strerror's text.
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {EACCES, permission},
        {EPERM, permission},
        {EBUSY, busy},
        {EWOULDBLOCK, busy},
        {ENOENT, missing},
        {ENODEV, missing},
        {ENXIO, missing},
        {ENOTDIR, missing},
        {EIO, std::strerror(EIO)},
        {EISDIR, std::strerror(EISDIR)},
    };
    for (const auto& c : cases) EXPECT_EQ(ComPort::OpenErrorText(c.error), c.text) << c.error;
}

// One open that cannot work, with the reason expected in the report and after the path in the log.
struct FailedOpen {
    const char* what;
    std::string path;
    std::string why;
};

// Opens that fail on real paths, each saying why after "COM port open failed".
TEST_F(ComPortTest, FailedOpenSaysWhyInTheLogAndTheReport) {
    TempDir temp;
    WriteTextFile(temp / "file", "a regular file\n");
    const std::string missing = "missing: no such device (is the adapter plugged in?)";
    // A path through a regular file fails with ENOTDIR, which is reported as missing just like
    // ENOENT.
    const FailedOpen cases[] = {
        {"no such device", temp / "ttyUSB0", missing},
        {"a folder on the way is a file", temp / "file/ttyUSB0", missing},
    };
    for (const FailedOpen& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        ComPort::OpenReport report;
        EXPECT_EQ(ComPort::Open(log_.Log(), port_, c.path, kBaud, &report), LedResult::kOpenFailed);
        EXPECT_EQ(port_, ComPort::kInvalidHandle);
        EXPECT_EQ(report.failure, c.why);
        EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"COM port open failed\n",
                                                          c.path + ": " + c.why + "\n"}));
        // Both lines are logged at error level.
        EXPECT_EQ(log_.Levels(), std::vector<LogLevel>(2, LogLevel::kError));
    }
}

// A device the user may not open. Root opens anything whatever its mode, so the open is tried
// in a child process that runs as an ordinary user (nobody) when the tests run as root.
TEST_F(ComPortTest, DeviceTheUserMayNotOpenIsReportedAsPermissionDenied) {
    // Mode 0 takes every permission away; only a process that is not root is refused by it.
    ASSERT_EQ(chmod(pty_.SlavePath().c_str(), 0), 0);
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child writes its one-line answer into the pipe; it exits 2 if it cannot drop root and 3
    // on a short write, which the parent sees as a nonzero status.
    if (child == 0) {
        close(result[0]);
        constexpr uid_t kNobody = 65534;
        // Groups go first, then the gid, then the uid, because after setuid the process could no
        // longer change its groups or gid.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(2);
        }
        ComPort::Handle port = ComPort::kInvalidHandle;
        ComPort::OpenReport report;
        // The answer carries both the failure text and whether permissionDenied was set, so one
        // comparison checks both.
        const LedResult opened = ComPort::Open(log_.Log(), port, pty_.SlavePath(), kBaud, &report);
        const std::string answer =
            opened == LedResult::kOk
                ? "opened"
                : report.failure + (report.permissionDenied ? " (flagged)" : " (not flagged)");
        if (write(result[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
            _exit(3);
        _exit(0);
    }
    // The parent closes its write end so that read sees end of file once the child exits;
    // otherwise the loop would never end.
    close(result[1]);
    std::string answer;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(result[0], chunk, sizeof chunk)) > 0) answer.append(chunk, got);
    close(result[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not become an ordinary user";
    EXPECT_EQ(answer, "permission denied (flagged)");
}

// A slip in the port name must not feed LED bytes into whatever the name happens to point at.
TEST_F(ComPortTest, AnythingButATerminalDeviceIsRefusedAndLeftUntouched) {
    TempDir temp;
    const std::string regularFile = temp / "ttyUSB0";
    const std::string fileText = "not a port\n";
    WriteTextFile(regularFile, fileText);
    // An old time stamp, so that any write would show even on a coarse clock.
    const timespec oldTimes[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, regularFile.c_str(), oldTimes, 0), 0);
    const std::string fifo = temp / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = temp / "folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string linkToNull = temp / "null-link";
    ASSERT_EQ(symlink("/dev/null", linkToNull.c_str()), 0);

    // Each path is a different kind of non-terminal: two character devices that are no ttys, a
    // name that climbs out of /dev again, a regular file, a FIFO, a directory and a symlink to
    // /dev/null.
    const std::string refused[] = {
        "/dev/null", "/dev/zero", ComPort::DevicePath("../../dev/null"), regularFile, fifo,
        folder,      linkToNull,
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        log_.Clear();
        // Each round starts with the pty open on port_, so the refusal is also checked to release
        // that earlier device.
        ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);

        EXPECT_EQ(ComPort::Open(log_.Log(), port_, path, kBaud), LedResult::kOpenFailed);

        EXPECT_EQ(port_, ComPort::kInvalidHandle);
        // Only the directory is reported with the system's EISDIR text; every other path is named
        // as not a serial port.
        const std::vector<std::string> expected =
            path == folder ? std::vector<std::string>{"COM port open failed\n",
                                                      path + ": " + std::strerror(EISDIR) + "\n"}
                           : std::vector<std::string>{"COM port open failed\n",
                                                      path + " is not a serial port\n"};
        EXPECT_EQ(log_.Lines(), expected);
        EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath())) << "the previous device is still held";
    }

    struct stat status {};
    ASSERT_EQ(stat(regularFile.c_str(), &status), 0);
    // The regular file keeps its text and its old modification time, so no round wrote to it.
    EXPECT_EQ(ReadTextFile(regularFile), fileText);
    EXPECT_EQ(status.st_mtim.tv_sec, oldTimes[1].tv_sec);
    // The FIFO is opened non-blocking, so the read returns at once instead of waiting; nothing
    // read means no byte was sent into it.
    const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoReader, 0);
    char unexpected;
    EXPECT_LE(read(fifoReader, &unexpected, 1), 0) << "the FIFO got a byte";
    close(fifoReader);

    // After all the refusals, a real terminal still opens on the same handle.
    EXPECT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk)
        << "a terminal device still opens";
}

TEST_F(ComPortTest, SecondOpenInThisProcessIsRefusedAndTheFirstKeepsWorking) {
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);

    // A second handle in the same process is refused with the busy lines, and the first handle
    // still writes, as the byte read back on the master side shows.
    ComPort::Handle second = ComPort::kInvalidHandle;
    EXPECT_EQ(ComPort::Open(log_.Log(), second, pty_.SlavePath(), kBaud), LedResult::kOpenFailed);
    EXPECT_EQ(second, ComPort::kInvalidHandle);
    EXPECT_EQ(log_.Lines(), BusyLog(pty_.SlavePath()));

    const std::uint8_t byte = 0x5A;
    EXPECT_EQ(ComPort::WriteSome(port_, &byte, 1).written, 1u);
    EXPECT_EQ(pty_.Read(1), std::vector<std::uint8_t>{byte});
}

TEST_F(ComPortTest, OpenWhileAnotherProcessHoldsTheDeviceIsRefused) {
    // ready carries the child's open result to the parent; release keeps the child, and so its
    // descriptor, alive until the parent closes the write end.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        ComPort::Handle held = ComPort::kInvalidHandle;
        const char opened =
            ComPort::Open(log_.Log(), held, pty_.SlavePath(), kBaud) == LedResult::kOk ? 'y' : 'n';
        if (write(ready[1], &opened, 1) != 1) _exit(2);
        char ignored;
        // The child blocks until the parent closes release[1], which gives end of file; a read
        // interrupted by a signal is tried again.
        while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);

    char opened = 0;
    // The parent waits for the child's answer, so the device is surely held before its own open is
    // tried.
    EXPECT_EQ(read(ready[0], &opened, 1), 1);
    EXPECT_EQ(opened, 'y');
    EXPECT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOpenFailed);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_EQ(log_.Lines(), BusyLog(pty_.SlavePath()));

    close(release[1]);  // the child ends and its descriptor with it
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    // Once the child has been reaped its descriptor is gone and the device opens again.
    EXPECT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk)
        << "free again after the exit";
}

TEST_F(ComPortTest, ReopeningTheSameDeviceOnItsOwnHandleSucceeds) {
    // Open on the handle that already holds the device releases it first, so the same path is not
    // seen as busy and nothing is logged.
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    EXPECT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    EXPECT_NE(port_, ComPort::kInvalidHandle);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ComPortTest, OpenOnAnOpenPortClosesTheOldDeviceFirst) {
    PtyPair otherDevice;
    const struct {
        const char* name;
        std::string newPath;
        LedResult result;
    } cases[] = {
        {"new device opens", otherDevice.SlavePath(), LedResult::kOk},
        {"new device missing", "/dev/pixtrel-no-such-tty", LedResult::kOpenFailed},
    };
    // Whether the new open succeeds or fails, the old device must be released, and port_ ends
    // valid only on success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);

        EXPECT_EQ(ComPort::Open(log_.Log(), port_, c.newPath, kBaud), c.result);

        EXPECT_EQ(port_ != ComPort::kInvalidHandle, c.result == LedResult::kOk);
        EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath())) << "the old device is still held";
        // Closing here lets the next round start from a free device.
        ComPort::Close(port_);
    }
}

TEST_F(ComPortTest, CloseReleasesTheDeviceAndIsHarmlessWhenClosed) {
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);

    // Close sets the handle invalid, and a second Close on it does nothing.
    ComPort::Close(port_);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath()));
    ComPort::Close(port_);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
}

TEST_F(ComPortTest, WriteSomeHandsEveryByteToTheDeviceUnchanged) {
    ASSERT_NO_FATAL_FAILURE(MakeCooked(pty_.SlavePath()));
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    // Bytes a cooked tty would translate, swallow or act upon.
    const std::vector<std::uint8_t> bytes = {'\n', '\r', 0x03, 0x11, 0x13, 0x7F, 0x00, 0xFF, 0xDB};

    // Raw mode hands newline, CR, ^C, XON, XOFF, DEL, NUL and the rest through unchanged, so the
    // master reads the same bytes in the same order.
    EXPECT_EQ(ComPort::WriteSome(port_, bytes.data(), bytes.size()).written, bytes.size());

    EXPECT_EQ(pty_.Read(bytes.size()), bytes);
    // Nothing more arrives, so no byte was echoed, added or translated.
    EXPECT_TRUE(pty_.ReadUntilQuiet().empty());
}

TEST_F(ComPortTest, WriteSomeFailsWhenTheAdapterIsUnpluggedOrThePortClosed) {
    ASSERT_EQ(ComPort::Open(log_.Log(), port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    // With the master closed the slave has nothing on its other end; the write must report failed,
    // as must one on an invalid handle.
    pty_.CloseMaster();
    const std::uint8_t byte = 0xDB;

    EXPECT_TRUE(ComPort::WriteSome(port_, &byte, 1).failed);
    EXPECT_TRUE(ComPort::WriteSome(ComPort::kInvalidHandle, &byte, 1).failed);
}

}  // namespace
