#include "ledout/PortList.h"

std::vector<ComPort::S_COM_PORT> comPorts;

// The port list of Windows (the registry's SERIALCOMM values) is not read yet: the list stays
// empty and says it could not be read, rather than claiming there are no ports.
namespace ComPort {

PortListResult EnumeratePorts() {
    comPorts.clear();
    return PortListResult::kCannotRead;
}

std::string DriverOfPort(const std::string&) {
    return {};
}

}  // namespace ComPort
