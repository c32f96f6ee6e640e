#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "ledout/PortList.h"
#include "ledout/SystemPorts.h"

namespace fs = std::filesystem;

namespace ComPort {
namespace {

std::string& Root() {
    static std::string root = "/sys";
    return root;
}

// A sysfs attribute's first line without trailing blanks; nothing when it cannot be read.
std::optional<std::string> ReadAttribute(const fs::path& path) {
    std::ifstream in(path);
    std::string value;
    if (!in || !std::getline(in, value)) return std::nullopt;
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.pop_back();
    }
    return value;
}

std::string DriverOf(const fs::path& device) {
    std::error_code error;
    const fs::path target = fs::read_symlink(device / "driver", error);
    return error ? std::string() : target.filename().string();
}

// Legacy 8250 ports exist whether or not a UART answers at their address; the kernel marks the
// ones without one as PORT_UNKNOWN (type 0). Kernels that lack the type attribute only leave
// the serial8250 placeholder device to go by, so such ports count as absent.
bool IsPlaceholderPort(const fs::path& tty, const fs::path& device) {
    if (const auto type = ReadAttribute(tty / "type")) return *type == "0";
    fs::path level = device;
    for (int up = 0; up < 3 && level.has_relative_path(); ++up, level = level.parent_path()) {
        if (DriverOf(level) == "serial8250") return true;
    }
    return false;
}

// The USB device folder above a tty's device (the one carrying idVendor and idProduct), when
// the port sits on USB. Interfaces and usb-serial ports lie a level or two below it.
std::optional<fs::path> UsbDeviceAbove(const fs::path& device, const fs::path& stop) {
    std::error_code error;
    fs::path level = device;
    for (int up = 0; up < 6 && level != stop && level.has_relative_path(); ++up) {
        if (fs::exists(level / "idVendor", error) && fs::exists(level / "idProduct", error)) {
            return level;
        }
        level = level.parent_path();
    }
    return std::nullopt;
}

void DescribeUsb(const fs::path& usb, PortInfo& port) {
    const std::string product = ReadAttribute(usb / "product").value_or("");
    const std::string maker = ReadAttribute(usb / "manufacturer").value_or("");
    if (!product.empty() && !maker.empty()) {
        port.description = product + " (" + maker + ")";
    } else {
        port.description = product.empty() ? maker : product;
    }

    const auto vendor = ReadAttribute(usb / "idVendor");
    const auto model = ReadAttribute(usb / "idProduct");
    if (vendor && model) port.hardwareId = *vendor + ":" + *model;
    const std::string serial = ReadAttribute(usb / "serial").value_or("");
    if (!serial.empty()) port.hardwareId += (port.hardwareId.empty() ? "" : " ") + serial;
}

// Orders names as people count: digit runs compare by value, so ttyS2 precedes ttyS10.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            std::size_t startA = i;
            std::size_t startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            const std::string_view numberA(a.data() + startA, endA - startA);
            const std::string_view numberB(b.data() + startB, endB - startB);
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
            if (numberA != numberB) return numberA < numberB;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;  // equal by value, e.g. ttyS01 and ttyS1: any fixed order will do
}

// The port behind one entry of the tty class, or nothing for virtual and absent ports.
// `top` is the sysfs root as the device links resolve it: the search for a USB device ends
// there.
std::optional<PortInfo> PortFor(const fs::path& tty, const fs::path& top) {
    std::error_code error;
    const fs::path device = fs::canonical(tty / "device", error);
    if (error || !fs::is_directory(device, error)) return std::nullopt;
    if (IsPlaceholderPort(tty, device)) return std::nullopt;

    PortInfo port;
    port.name = tty.filename().string();
    if (const auto usb = UsbDeviceAbove(device, top)) DescribeUsb(*usb, port);
    return port;
}

}  // namespace

PortListResult ReadSystemPorts(std::vector<PortInfo>& found) {
    const fs::path root = Root();
    const fs::path classFolder = root / "class" / "tty";
    std::error_code error;
    fs::directory_iterator entry(classFolder, error);
    if (error) return PortListResult::kCannotRead;

    fs::path top = fs::weakly_canonical(root, error);
    if (error) top = root;

    // A read that fails part way ends the walk; the ports found up to there are kept.
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (auto port = PortFor(entry->path(), top)) found.push_back(std::move(*port));
    }

    std::sort(found.begin(), found.end(),
              [](const PortInfo& a, const PortInfo& b) { return NaturalLess(a.name, b.name); });
    return PortListResult::kOk;
}

void SetSysfsRoot(const std::string& root) {
    Root() = root;
}

const std::string& SysfsRoot() {
    return Root();
}

std::string DriverOfPort(const std::string& path) {
    std::error_code error;
    const fs::path device = fs::canonical(path, error);
    if (error) return {};
    return DriverOf(fs::path(Root()) / "class/tty" / device.filename() / "device");
}

}  // namespace ComPort
