#pragma once
// The one verdict of `qr5820 line-check` a person can act on, from what came back at each speed.

#include "platform/serial_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qr5820 {

// What came back at one speed, the worst that happened first.
enum class EchoResult {
    Intact,   // every byte came back as sent, in time, and nothing more
    Extra,    // more bytes came back than were sent: something else answers on the line
    Damaged,  // bytes came back changed
    Late,     // an answer came back whole, but after the time a write allows
    Lost,     // an answer did not come back whole, after some had come back
    NoEcho,   // nothing came back
    Refused,  // the adapter would not take this speed
    Gone,     // the device went away during the check
};

struct SpeedFinding {
    uint32_t baud = 0;
    EchoResult result = EchoResult::NoEcho;
    double byteMedianMs = 0;  // median round trip of one byte; counts only when the result is Intact
    double lateMs = 0;        // for Late: the longest round trip
};

enum class VerdictKind {
    NoEcho,   // nothing came back at any speed: no bridge
    Speed,    // a speed did not come back intact: the slowest such speed names the fault
    Gone,     // the device went away: no fault of the line
    Latency,  // all intact, but each answer waits on a latency timer
    Good,
};

struct LineVerdict {
    VerdictKind kind = VerdictKind::Good;
    EchoResult result = EchoResult::Intact;  // for Speed and Gone: what came back at the deciding speed
    std::string text;
    double latencyMs = 0;  // what an answer takes beyond its time on the wire (median over the intact speeds)
};

// A device gone first, then nothing back at any speed, then the slowest speed that is not intact (with the
// fastest transfer speed that stayed intact below it as the advice), then a latency that would lengthen a
// write noticeably; else the line is good. lowLatency is the port's mode as the system reports it.
LineVerdict JudgeLine(const std::vector<SpeedFinding>& speeds, LowLatency lowLatency);

// The word for a result, the same in a table row, a JSON member and a verdict: "intact", "damaged", ...
const char* EchoResultWord(EchoResult result);

}  // namespace qr5820
