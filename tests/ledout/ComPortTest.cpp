#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "TtySettingsProbe.h"
#include "ledout/ComPort.h"
#include "ledout/SerialPort.h"
#include "support/LogCapture.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

namespace {

constexpr int kBaud = 2000000;
const std::vector<std::string> kOpenFailedLog = {"COM port open failed\n"};

// Opens the device on a handle of its own and closes it again; true when that worked.
bool CanOpenElsewhere(const std::string& path) {
    ComPort::Handle other = ComPort::kInvalidHandle;
    const LedResult result = ComPort::Open(other, path, kBaud);
    ComPort::Close(other);
    return result == LedResult::kOk;
}

// Leaves the device set up as a terminal (line editing, echo, CR/LF mapping, XON/XOFF, RTS/CTS,
// two stop bits), so that what Open changes shows.
void MakeCooked(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    tio.c_iflag |= ICRNL | IXON | IXOFF | ISTRIP | BRKINT;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    tio.c_cflag |= CRTSCTS | CSTOPB;
    tio.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | CREAD);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
    close(fd);
}

class ComPortTest : public ::testing::Test {
protected:
    void TearDown() override { ComPort::Close(port_); }

    PtyPair pty_;
    LogCapture log_;
    ComPort::Handle port_ = ComPort::kInvalidHandle;
};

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
    const SerialPort port;
    EXPECT_EQ(port.NativeHandle(), ComPort::kInvalidHandle);
    EXPECT_FALSE(port.IsOpen());
}

class ComPortBaudTest : public ComPortTest, public ::testing::WithParamInterface<int> {};

TEST_P(ComPortBaudTest, OpenSetsAnyBaudRateRawWithoutFlowControl) {
    ASSERT_NO_FATAL_FAILURE(MakeCooked(pty_.SlavePath()));
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), GetParam()), LedResult::kOk);
    ASSERT_NE(port_, ComPort::kInvalidHandle);
    EXPECT_TRUE(log_.Lines().empty());

    const std::optional<TtySettings> settings = ReadTtySettings(port_);
    ASSERT_TRUE(settings.has_value());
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

TEST_F(ComPortTest, BaudRateOfZeroOrLessKeepsTheDevicesRate) {
    for (int baud : {0, -2000000}) {
        ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), 115200), LedResult::kOk);
        ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), baud), LedResult::kOk) << baud;
        const std::optional<TtySettings> settings = ReadTtySettings(port_);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->outputSpeed, 115200u) << baud;
        EXPECT_FALSE(settings->canonical) << baud;
    }
}

TEST_F(ComPortTest, MissingDeviceFailsWithMinusTwoAndLogs) {
    char dir[] = "/tmp/pixtrel-ledout-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string missing = std::string(dir) + "/ttyUSB0";

    EXPECT_EQ(ComPort::Open(port_, missing, kBaud), LedResult::kOpenFailed);

    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_EQ(log_.Lines(), kOpenFailedLog);
    rmdir(dir);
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

    const std::string refused[] = {
        "/dev/null", "/dev/zero", ComPort::DevicePath("../../dev/null"), regularFile, fifo,
        folder,      linkToNull,
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        log_.Clear();
        ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);

        EXPECT_EQ(ComPort::Open(port_, path, kBaud), LedResult::kOpenFailed);

        EXPECT_EQ(port_, ComPort::kInvalidHandle);
        const std::uint8_t byte = 0xDB;
        EXPECT_EQ(ComPort::Write(port_, &byte, 1), LedResult::kNotWritten);
        const std::vector<std::string> expected =
            path == folder ? kOpenFailedLog
                           : std::vector<std::string>{"COM port open failed\n",
                                                      path + " is not a serial port\n"};
        EXPECT_EQ(log_.Lines(), expected);
        EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath())) << "the previous device is still held";
    }

    struct stat status {};
    ASSERT_EQ(stat(regularFile.c_str(), &status), 0);
    EXPECT_EQ(ReadTextFile(regularFile), fileText);
    EXPECT_EQ(status.st_mtim.tv_sec, oldTimes[1].tv_sec);
    const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoReader, 0);
    char unexpected;
    EXPECT_LE(read(fifoReader, &unexpected, 1), 0) << "the FIFO got a byte";
    close(fifoReader);

    EXPECT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk)
        << "a terminal device still opens";
}

TEST_F(ComPortTest, SecondOpenInThisProcessIsRefusedAndTheFirstKeepsWorking) {
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);

    ComPort::Handle second = ComPort::kInvalidHandle;
    EXPECT_EQ(ComPort::Open(second, pty_.SlavePath(), kBaud), LedResult::kOpenFailed);
    EXPECT_EQ(second, ComPort::kInvalidHandle);
    EXPECT_EQ(log_.Lines(), kOpenFailedLog);

    const std::uint8_t byte = 0x5A;
    EXPECT_EQ(ComPort::Write(port_, &byte, 1), LedResult::kOk);
    EXPECT_EQ(pty_.Read(1), std::vector<std::uint8_t>{byte});
}

TEST_F(ComPortTest, OpenWhileAnotherProcessHoldsTheDeviceIsRefused) {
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
            ComPort::Open(held, pty_.SlavePath(), kBaud) == LedResult::kOk ? 'y' : 'n';
        if (write(ready[1], &opened, 1) != 1) _exit(2);
        char ignored;
        while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);

    char opened = 0;
    EXPECT_EQ(read(ready[0], &opened, 1), 1);
    EXPECT_EQ(opened, 'y');
    EXPECT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOpenFailed);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_EQ(log_.Lines(), kOpenFailedLog);

    close(release[1]);  // the child ends and its descriptor with it
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    EXPECT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk)
        << "free again after the exit";
}

TEST_F(ComPortTest, ReopeningTheSameDeviceOnItsOwnHandleSucceeds) {
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    EXPECT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);

        EXPECT_EQ(ComPort::Open(port_, c.newPath, kBaud), c.result);

        EXPECT_EQ(port_ != ComPort::kInvalidHandle, c.result == LedResult::kOk);
        EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath())) << "the old device is still held";
        ComPort::Close(port_);
    }
}

TEST_F(ComPortTest, CloseReleasesTheDeviceAndIsHarmlessWhenClosed) {
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);

    ComPort::Close(port_);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
    EXPECT_TRUE(CanOpenElsewhere(pty_.SlavePath()));
    ComPort::Close(port_);
    EXPECT_EQ(port_, ComPort::kInvalidHandle);
}

TEST_F(ComPortTest, WriteHandsEveryByteToTheDeviceUnchanged) {
    ASSERT_NO_FATAL_FAILURE(MakeCooked(pty_.SlavePath()));
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    // Bytes a cooked tty would translate, swallow or act upon.
    const std::vector<std::uint8_t> bytes = {'\n', '\r', 0x03, 0x11, 0x13, 0x7F, 0x00, 0xFF, 0xDB};

    EXPECT_EQ(ComPort::Write(port_, bytes.data(), bytes.size()), LedResult::kOk);

    EXPECT_EQ(pty_.Read(bytes.size()), bytes);
    EXPECT_TRUE(pty_.ReadUntilQuiet().empty());
}

TEST_F(ComPortTest, WriteFailsWhenTheAdapterIsUnpluggedOrThePortClosed) {
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    pty_.CloseMaster();
    const std::uint8_t byte = 0xDB;

    EXPECT_EQ(ComPort::Write(port_, &byte, 1), LedResult::kNotWritten);
    EXPECT_EQ(ComPort::Write(ComPort::kInvalidHandle, &byte, 1), LedResult::kNotWritten);
}

// Nobody drains the device: the write gives up after its bound (1.5 s for one byte).
TEST_F(ComPortTest, WriteFailsWhenTheDeviceAcceptsNothingWithinTheBound) {
    ASSERT_EQ(ComPort::Open(port_, pty_.SlavePath(), kBaud), LedResult::kOk);
    // The kernel moves queued bytes on in the background, so the device counts as full only
    // once it has stayed unwritable for a while.
    const std::vector<std::uint8_t> filler(4096, 0xDB);
    std::size_t queued = 0;
    for (;;) {
        ssize_t written;
        while ((written = write(port_, filler.data(), filler.size())) > 0) {
            queued += static_cast<std::size_t>(written);
        }
        ASSERT_EQ(errno, EAGAIN);
        ASSERT_LT(queued, std::size_t{64} << 20) << "the device never filled up";
        pollfd waitFor{port_, POLLOUT, 0};
        if (poll(&waitFor, 1, 200) == 0) break;
    }

    const std::uint8_t byte = 0xDB;
    EXPECT_EQ(ComPort::Write(port_, &byte, 1), LedResult::kNotWritten);
}

}  // namespace
