#pragma once
// Round trips over a line whose transmit and receive wires are bridged: at one speed, single bytes and
// block-sized frames of the test pattern, each compared with what went out and timed.

#include "cli/line_check/line_check_plan.h"
#include "cli/line_check/line_verdict.h"
#include "link/serial_port.h"

#include <functional>
#include <vector>

namespace qr5820 {

struct SpeedMeasure {
    CheckSpeed speed;
    EchoResult result = EchoResult::NoEcho;
    size_t bytesSent = 0;
    size_t bytesIntact = 0;   // came back as sent
    size_t bytesDamaged = 0;  // came back changed
    size_t bytesMissing = 0;  // did not come back
    size_t bytesExtra = 0;    // came back beyond what was sent
    bool answerLost = false;  // an answer did not come back whole in time; the speed's rounds stopped there
    double lateMs = 0;        // the round trip of an answer that came back whole only after its time
    std::vector<double> byteMs;   // round trips of one byte
    std::vector<double> frameMs;  // round trips of one frame
    bool interrupted = false;     // stopped on request before its rounds were done
};

// An answer not whole within its allowance is waited for this much longer, to tell a late one from a lost one.
inline constexpr int kLateGraceMs = 1000;

// `rounds` single bytes, then `rounds` frames, at the speed with 8N2, on an open port. An answer not back in
// time is waited for lateGraceMs longer (0: not at all). Asks stopRequested between rounds.
SpeedMeasure MeasureSpeed(SerialPort& port, const CheckSpeed& speed, int rounds, int lateGraceMs,
                          const std::function<bool()>& stopRequested);

// The result of a speed from its counts, the worst first: gone, refused, nothing back, lost, late, damaged,
// extra, intact. deviceGone and refused come from the port.
EchoResult ResultOf(const SpeedMeasure& m, bool deviceGone, bool refused);

}  // namespace qr5820
