#include "ledout/PortList.h"

#include <new>
#include <utility>

#include "ledout/SystemPorts.h"

std::vector<ComPort::PortInfo> comPorts;

namespace ComPort {

PortListResult EnumeratePorts() {
    // The old list goes first: a failed read leaves an empty list, never a stale one.
    std::vector<PortInfo>().swap(comPorts);
    try {
        std::vector<PortInfo> found;
        const PortListResult result = ReadSystemPorts(found);
        if (result == PortListResult::kOk) comPorts = std::move(found);
        return result;
    } catch (const std::bad_alloc&) {
        return PortListResult::kOutOfMemory;
    }
}

}  // namespace ComPort
