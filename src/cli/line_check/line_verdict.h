#pragma once
// The one verdict of `qr5820 line-check` a person can act on, from what came back at each speed.

#include "platform/serial_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qr5820 {

enum class EchoResult {
    Intact,   // every byte came back as sent
    Damaged,  // bytes came back changed, or some answers were lost or cut short
    NoEcho,   // nothing came back
    Refused,  // the adapter would not take this speed
};

struct SpeedFinding {
    uint32_t baud = 0;
    EchoResult result = EchoResult::NoEcho;
    double byteMedianMs = 0;  // median round trip of one byte; counts only when the result is Intact
};

enum class VerdictKind { NoEcho, Damaged, Latency, Good };

struct LineVerdict {
    VerdictKind kind = VerdictKind::Good;
    std::string text;
    double latencyMs = 0;  // what an answer takes beyond its time on the wire (median over the intact speeds)
};

// Nothing back at any speed, then the slowest speed that is not intact, then a latency that would
// lengthen a write noticeably; else the line is good. lowLatency is the port's mode as the system reports it.
LineVerdict JudgeLine(const std::vector<SpeedFinding>& speeds, LowLatency lowLatency);

}  // namespace qr5820
