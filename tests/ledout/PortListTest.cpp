#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ledout/PortList.h"

namespace fs = std::filesystem;

namespace {

// A sysfs look-alike in a temporary folder: device folders under devices/ and the tty class
// entries under class/tty linking to them, as the kernel lays them out.
class FakeSysfs {
public:
    FakeSysfs() {
        std::string pattern = (fs::temp_directory_path() / "pixtrel-sysfs-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~FakeSysfs() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const fs::path& Root() const { return root_; }
    fs::path ClassTty() const { return root_ / "class" / "tty"; }

    // A device folder with attribute files; returns its path.
    fs::path Device(const std::string& path, const std::map<std::string, std::string>& attrs = {}) {
        const fs::path folder = root_ / "devices" / path;
        fs::create_directories(folder);
        for (const auto& [name, value] : attrs) std::ofstream(folder / name) << value << "\n";
        return folder;
    }

    // Gives a device folder a driver link, like the kernel's bus/<bus>/drivers/<name>.
    void Driver(const fs::path& device, const std::string& bus, const std::string& name) {
        const fs::path driver = root_ / "bus" / bus / "drivers" / name;
        fs::create_directories(driver);
        fs::create_directory_symlink(fs::relative(driver, device), device / "driver");
    }

    // A tty class entry for `name`, its own folder below `owner` (a device or a virtual
    // folder), a "device" link to `device` when given and a "type" attribute when given.
    void Tty(const std::string& name, const fs::path& owner, const fs::path* device,
             const char* type = nullptr) {
        const fs::path folder = owner / "tty" / name;
        fs::create_directories(folder);
        std::ofstream(folder / "dev") << "188:0\n";
        if (device != nullptr) {
            fs::create_directory_symlink(fs::relative(*device, folder), folder / "device");
        }
        if (type != nullptr) std::ofstream(folder / "type") << type << "\n";
        fs::create_directories(ClassTty());
        fs::create_directory_symlink(fs::relative(folder, ClassTty()), ClassTty() / name);
    }

    // A USB device with one interface: returns the interface folder.
    fs::path UsbInterface(const std::string& bus, const std::map<std::string, std::string>& attrs) {
        Device("pci0000:00/0000:00:14.0/usb1/" + bus, attrs);
        return Device("pci0000:00/0000:00:14.0/usb1/" + bus + "/" + bus + ":1.0",
                      {{"bInterfaceNumber", "00"}});
    }

    // A usb-serial adapter (ftdi_sio, cp210x, ...): interface / ttyUSBn / tty / ttyUSBn.
    void UsbSerial(const std::string& name, const std::string& bus,
                   const std::map<std::string, std::string>& attrs) {
        const fs::path interface = UsbInterface(bus, attrs);
        const fs::path port = interface / name;
        fs::create_directories(port);
        Tty(name, port, &port);
    }

    // A CDC ACM device: its tty hangs straight off the interface.
    void Acm(const std::string& name, const std::string& bus,
             const std::map<std::string, std::string>& attrs) {
        const fs::path interface = UsbInterface(bus, attrs);
        Tty(name, interface, &interface);
    }

    void Virtual(const std::string& name) { Tty(name, Device("virtual"), nullptr); }

private:
    fs::path root_;
};

class PortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = ComPort::SysfsRoot();
        ComPort::SetSysfsRoot(sysfs_.Root().string());
    }
    void TearDown() override { ComPort::SetSysfsRoot(previousRoot_); }

    // A port left behind by an earlier enumeration, to see that each one starts afresh.
    void LeaveStalePort() { ports_.assign(1, ComPort::PortInfo{"stale", "", ""}); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& port : ports_) names.push_back(port.name);
        return names;
    }

    const ComPort::PortInfo* Find(const std::string& name) const {
        for (const auto& port : ports_) {
            if (port.name == name) return &port;
        }
        return nullptr;
    }

    FakeSysfs sysfs_;
    std::string previousRoot_;
    ComPort::PortList ports_;
};

// The machine a typical user has: two FTDI-type adapters, an Arduino, an on-board UART, the
// legacy 8250 placeholders with no UART, and the virtual consoles.
void BuildTypicalMachine(FakeSysfs& sysfs) {
    sysfs.UsbSerial("ttyUSB0", "1-2",
                    {{"idVendor", "0403"},
                     {"idProduct", "6001"},
                     {"product", "FT232R USB UART"},
                     {"manufacturer", "FTDI"},
                     {"serial", "A50285BI"}});
    sysfs.UsbSerial("ttyUSB10", "1-4", {{"idVendor", "10c4"}, {"idProduct", "ea60"}});
    sysfs.UsbSerial("ttyUSB2", "1-5",
                    {{"idVendor", "1a86"}, {"idProduct", "7523"}, {"product", "USB Serial"}});
    sysfs.Acm("ttyACM0", "1-3",
              {{"idVendor", "2341"},
               {"idProduct", "0043"},
               {"manufacturer", "Arduino (www.arduino.cc)"},
               {"serial", "75735353"}});

    // Current kernels: tty -> serial-base port -> controller -> 8250 driver; "type" tells
    // whether a UART answered.
    const fs::path onboard = sysfs.Device("pnp0/00:00/00:00:0/00:00:0.0");
    sysfs.Driver(onboard, "serial-base", "port");
    sysfs.Tty("ttyS0", onboard, &onboard, "4");
    const fs::path placeholder = sysfs.Device("platform/serial8250/serial8250:0/serial8250:0.1");
    sysfs.Driver(placeholder, "serial-base", "port");
    sysfs.Tty("ttyS1", placeholder, &placeholder, "0");

    // Older kernels without the "type" attribute: the serial8250 platform device stands in
    // for every port nobody found, a PNP device for a real one.
    const fs::path legacy = sysfs.Device("platform/serial8250");
    sysfs.Driver(legacy, "platform", "serial8250");
    sysfs.Tty("ttyS2", legacy, &legacy);
    const fs::path pnp = sysfs.Device("pnp0/00:05");
    sysfs.Driver(pnp, "pnp", "serial");
    sysfs.Tty("ttyS3", pnp, &pnp);

    sysfs.Virtual("tty0");
    sysfs.Virtual("console");
    sysfs.Virtual("ptmx");
}

TEST_F(PortListTest, ListsRealDevicesSortedAndLeavesOutVirtualAndAbsentPorts) {
    BuildTypicalMachine(sysfs_);
    LeaveStalePort();

    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS3", "ttyUSB0", "ttyUSB2",
                                                 "ttyUSB10"}));
}

TEST_F(PortListTest, DescribesUsbPortsFromTheirUsbDevice) {
    BuildTypicalMachine(sysfs_);
    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);

    struct Expected {
        const char* name;
        const char* description;
        const char* hardwareId;
    };
    const Expected cases[] = {
        {"ttyUSB0", "FT232R USB UART (FTDI)", "0403:6001 A50285BI"},
        {"ttyUSB10", "", "10c4:ea60"},
        {"ttyUSB2", "USB Serial", "1a86:7523"},
        {"ttyACM0", "Arduino (www.arduino.cc)", "2341:0043 75735353"},
        {"ttyS0", "", ""},
        {"ttyS3", "", ""},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        const ComPort::PortInfo* port = Find(expected.name);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->description, expected.description);
        EXPECT_EQ(port->hardwareId, expected.hardwareId);
    }
}

TEST_F(PortListTest, RepeatedEnumerationsGiveOneListThatFollowsTheMachine) {
    sysfs_.UsbSerial("ttyUSB0", "1-2", {{"idVendor", "0403"}, {"idProduct", "6001"}});
    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    EXPECT_EQ(Names(), std::vector<std::string>{"ttyUSB0"});

    // Plugged in between two openings of the settings dialog.
    sysfs_.Acm("ttyACM0", "1-3", {{"idVendor", "2341"}, {"idProduct", "0043"}});
    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ttyACM0", "ttyUSB0"}));

    // Unplugged: the class entry goes away with the device.
    fs::remove(sysfs_.ClassTty() / "ttyUSB0");
    ASSERT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    EXPECT_EQ(Names(), std::vector<std::string>{"ttyACM0"});
}

TEST_F(PortListTest, AMachineWithOnlyVirtualTerminalsHasAnEmptyList) {
    sysfs_.Virtual("tty0");
    sysfs_.Virtual("tty1");
    // A device link whose device has gone (unplugged while we look) counts as no device.
    const fs::path gone = sysfs_.Root() / "devices" / "pci0000:00" / "1-9:1.0";
    sysfs_.Tty("ttyUSB3", sysfs_.Device("virtual"), &gone);
    LeaveStalePort();

    EXPECT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kOk);
    EXPECT_TRUE(ports_.empty());
}

TEST_F(PortListTest, AnUnreadableTtyFolderGivesTwoAndAnEmptyList) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& classTty);
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}},
        {"a regular file",
         [](const fs::path& classTty) {
             fs::create_directories(classTty.parent_path());
             std::ofstream(classTty) << "not a folder\n";
         }},
        {"a dangling link",
         [](const fs::path& classTty) {
             fs::create_directories(classTty.parent_path());
             fs::create_symlink("nowhere", classTty);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        FakeSysfs sysfs;
        ComPort::SetSysfsRoot(sysfs.Root().string());
        testCase.make(sysfs.ClassTty());
        LeaveStalePort();

        EXPECT_EQ(ComPort::EnumeratePorts(ports_), ComPort::PortListResult::kCannotRead);
        EXPECT_TRUE(ports_.empty());
    }
}

// The machine's own sysfs: whatever it lists must be a device node the port code can open.
TEST(PortListRealSysfs, ListsOnlyNamesWithADeviceNode) {
    ASSERT_EQ(ComPort::SysfsRoot(), "/sys");
    ComPort::PortList ports;
    ASSERT_EQ(ComPort::EnumeratePorts(ports), ComPort::PortListResult::kOk);
    for (const auto& port : ports) {
        SCOPED_TRACE(port.name);
        struct stat info {};
        ASSERT_EQ(stat(("/dev/" + port.name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

// The driver behind a port, found from its node (or a link to it) through the tty class entry.
TEST_F(PortListTest, DriverOfPortFollowsLinksToTheTtyClassEntry) {
    sysfs_.UsbSerial("ttyUSB0", "1-1", {{"idVendor", "0403"}, {"idProduct", "6001"}});
    sysfs_.Driver(sysfs_.Root() / "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0",
                  "usb-serial", "ftdi_sio");
    sysfs_.Acm("ttyACM0", "1-2", {{"idVendor", "2341"}, {"idProduct", "0043"}});
    sysfs_.Driver(sysfs_.Root() / "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", "usb",
                  "cdc_acm");
    sysfs_.Virtual("ttyS9");

    // Stand-ins for the device nodes; only their names count.
    const fs::path dev = sysfs_.Root() / "dev";
    fs::create_directories(dev / "serial/by-id");
    for (const char* node : {"ttyUSB0", "ttyACM0", "ttyS9"}) std::ofstream(dev / node) << "";
    fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-FTDI_FT232R-if00-port0");

    EXPECT_EQ(ComPort::DriverOfPort((dev / "ttyUSB0").string()), "ftdi_sio");
    EXPECT_EQ(ComPort::DriverOfPort((dev / "serial/by-id/usb-FTDI_FT232R-if00-port0").string()),
              "ftdi_sio");
    EXPECT_EQ(ComPort::DriverOfPort((dev / "ttyACM0").string()), "cdc_acm");
    EXPECT_EQ(ComPort::DriverOfPort((dev / "ttyS9").string()), "") << "no device behind it";
    EXPECT_EQ(ComPort::DriverOfPort((dev / "ttyUSB7").string()), "") << "no such node";
}

}  // namespace
