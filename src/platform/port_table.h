#pragma once
// Port numbers 1..256 mapped to device paths: the system's serial devices in natural
// order (left out with QR5820_NO_SYSTEM_PORTS=1), then the entries of the QR5820_PORTS
// environment variable (colon-separated).
//
// Within one run of a program a number keeps the device it meant when the table was first read:
// a device that appears later gets a number that was free or a new one at the end, and a device
// that goes away keeps its number (opening it then fails as for any absent device).

#include <mutex>
#include <string>
#include <vector>

namespace qr5820 {

constexpr int kHighestPortNumber = 256;

// The table of one program's run: created by its main and handed by reference to whatever numbers ports.
class PortTable {
public:
    // The table brought up to date with the devices there now; entry n-1 is port n. Safe from any thread.
    std::vector<std::string> Read();
    // The device path of port n, or empty when the table has no such entry.
    std::string DevicePath(int portNumber);

private:
    std::mutex mutex_;
    std::vector<std::string> numbered_;
};

// Adds the entries of `current` (a fresh reading, entry n-1 for port n) that `numbered` lacks, without
// moving any entry of `numbered`: into the same slot when it is free there, else at the end. A name that
// stands twice in `current` needs two entries.
void AddNewPorts(std::vector<std::string>& numbered, const std::vector<std::string>& current);

}  // namespace qr5820
