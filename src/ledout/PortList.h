#pragma once

#include <string>
#include <vector>

namespace ComPort {

// The outcome of a port enumeration, in the numbers the program has always used.
enum class PortListResult : int {
    kOk = 0,            // the list was read (it may be empty)
    kOutOfMemory = -1,  // the list is empty
    kCannotRead = 2,    // the system's table of ports cannot be read; the list is empty
};

// One serial port found on the machine.
struct PortInfo {
    std::string name;         // device name as the user selects it, e.g. "ttyUSB0"
    std::string description;  // USB product and maker when known, e.g. "FT232R USB UART (FTDI)"
    std::string
        hardwareId;  // vendor:product and serial number when known, e.g. "0403:6001 A50285BI"
};

// The serial ports found on the machine by the last enumeration. The program keeps one, which
// only the GUI thread uses.
using PortList = std::vector<PortInfo>;

// Refills `ports` with the serial ports that have a real device behind them. Linux: sorted by
// name (numbers in names compare by value, so ttyUSB2 comes before ttyUSB10); the tty class
// folder that cannot be read is kCannotRead. Windows: the string values of the registry's
// SERIALCOMM key in the registry's order; a key that does not exist (a machine that never had
// a serial port) or cannot be read is kCannotRead. Logs nothing.
PortListResult EnumeratePorts(PortList& ports);

// The kernel driver behind the serial port at `path` (a device node or a link to one), for
// example "ftdi_sio"; empty when sysfs knows none, as for a pseudo-terminal.
std::string DriverOfPort(const std::string& path);

// The sysfs mount the enumeration reads, "/sys" unless changed (tests point it at a fake tree
// holding class/tty and the device folders it links to).
void SetSysfsRoot(const std::string& root);
const std::string& SysfsRoot();

}  // namespace ComPort
