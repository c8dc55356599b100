#pragma once
// What the system knows about a serial device beyond its path: the stable names under /dev/serial/by-id (the
// adapter) and /dev/serial/by-path (the USB socket it is plugged into) and, for USB adapters, the ids and
// texts the adapter reports.
// Read without opening the device, so asking never disturbs a port in use.

#include <string>

namespace qr5820 {

struct PortDetails {
    std::string devicePath;    // as given, e.g. /dev/ttyUSB0
    std::string byIdPath;      // /dev/serial/by-id/... naming the same device; empty when none
    std::string byPathPath;    // /dev/serial/by-path/...: the socket, the same for any adapter plugged into it
    std::string vendorId;      // four hex digits, USB adapters only
    std::string productId;
    std::string manufacturer;  // empty when the adapter reports none
    std::string product;
    std::string serialNumber;

    bool IsUsb() const { return !vendorId.empty(); }
};

// The roots are parameters so that tests can lay out a system of their own.
PortDetails DescribePort(const std::string& devicePath, const std::string& sysRoot = "/sys",
                         const std::string& byIdFolder = "/dev/serial/by-id",
                         const std::string& byPathFolder = "/dev/serial/by-path");

// One line for a person: "/dev/ttyUSB0 — FTDI FT232R USB UART (0403:6001)"; the path alone otherwise.
std::string PortDetailsText(const PortDetails& details);

}  // namespace qr5820
