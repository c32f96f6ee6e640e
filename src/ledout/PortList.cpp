#include "ledout/PortList.h"

#include <new>
#include <utility>

#include "ledout/SystemPorts.h"

namespace ComPort {

PortListResult EnumeratePorts(PortList& ports) {
    // The old list goes first: a failed read leaves an empty list, never a stale one.
    PortList().swap(ports);
    try {
        std::vector<PortInfo> found;
        const PortListResult result = ReadSystemPorts(found);
        if (result == PortListResult::kOk) ports = std::move(found);
        return result;
    } catch (const std::bad_alloc&) {
        return PortListResult::kOutOfMemory;
    }
}

}  // namespace ComPort
