#include "platform/port_details.h"

namespace qr5820 {

// The USB ids of a Windows port live in the device registry (SetupAPI); not read yet, so a port is its name.
PortDetails DescribePort(const std::string& devicePath, const std::string&, const std::string&, const std::string&) {
    PortDetails details;
    details.devicePath = devicePath;
    return details;
}

}  // namespace qr5820
