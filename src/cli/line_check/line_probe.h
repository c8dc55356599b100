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
    bool answerLost = false;  // an answer did not come back whole; the speed's rounds stopped there
    std::vector<double> byteMs;   // round trips of one byte
    std::vector<double> frameMs;  // round trips of one frame
    bool interrupted = false;     // stopped on request before its rounds were done
};

// `rounds` single bytes, then `rounds` frames, at the speed with 8N2, on an open port. Asks stopRequested
// between rounds.
SpeedMeasure MeasureSpeed(SerialPort& port, const CheckSpeed& speed, int rounds,
                          const std::function<bool()>& stopRequested);

}  // namespace qr5820
