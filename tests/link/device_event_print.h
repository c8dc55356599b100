#pragma once
// A device event as a failed expectation shows it: "arrived /s/port1", "ignored /s/notes (not a serial device)".

#include "platform/device_watch.h"

#include <ostream>

namespace qr5820 {

inline void PrintTo(const DeviceEvent& e, std::ostream* os) {
    *os << (e.change == DeviceChange::Arrived ? "arrived " : e.change == DeviceChange::Left ? "left " : "ignored ")
        << e.path << (e.why.empty() ? "" : " (" + e.why + ")");
}

}  // namespace qr5820
