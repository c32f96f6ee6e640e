#pragma once

#include <vector>

#include "ledout/PortList.h"

namespace ComPort {

// The platform's part of EnumeratePorts: appends the ports the system has a device for to
// `found`, in the order the list shows them, and says whether the system's table of ports
// could be read. Defined in the platform's folder.
PortListResult ReadSystemPorts(std::vector<PortInfo>& found);

}  // namespace ComPort
