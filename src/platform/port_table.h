#pragma once
// Port numbers 1..256 mapped to device paths: the system's serial devices in natural
// order (left out with QR5820_NO_SYSTEM_PORTS=1), then the entries of the QR5820_PORTS
// environment variable (colon-separated).

#include <string>
#include <vector>

namespace qr5820 {

constexpr int kHighestPortNumber = 256;

std::vector<std::string> PortTable();

// The device path of port n, or empty when the table has no such entry.
std::string PortDevicePath(int portNumber);

}  // namespace qr5820
