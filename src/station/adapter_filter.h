#pragma once
// --only VID:PID: the adapters a watched folder may use, so that a GPS or a modem on the same hub is never
// sent a byte.

#include "platform/port_details.h"

#include <optional>
#include <string>
#include <vector>

namespace qr5820 {

struct UsbId {
    std::string vendor;   // four lower-case hex digits
    std::string product;

    bool operator==(const UsbId&) const = default;
};

// "0403:6001" (either case); nothing for anything else.
std::optional<UsbId> ParseUsbId(const std::string& text);

// Why the device may not be used (empty when it may): with no --only every serial device may.
std::string OnlyRefusal(const std::vector<UsbId>& only, const PortDetails& device);

}  // namespace qr5820
