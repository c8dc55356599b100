#pragma once

#include "virtual-radio/options.h"
#include "virtual-radio/pty_line.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"

#include <random>

namespace qr5820::virtual_radio {

// The radio's cable in a loopback plug, or an adapter with TXD and RXD bridged: every byte goes back at the
// speed and framing the other end has set, after the burst's delay and with the damage asked for. Nothing
// here is a loader: the entry command goes back like any other bytes.
class Loopback {
public:
    Loopback(const RadioOptions& options, PtyLine& line, const StopSignal& stop, Transcript& transcript);

    // Echoes until a stop, or with --once until the port has been closed once.
    void Serve();

private:
    // Echoes bursts until the port closes; false when stopped.
    bool EchoUntilClosed();
    // Changes one bit of some bytes, as the damage options ask at this baud; returns how many.
    std::size_t Damage(std::span<std::uint8_t> bytes, unsigned baud);

    const RadioOptions& options_;
    PtyLine& line_;
    const StopSignal& stop_;
    Transcript& transcript_;
    std::mt19937 random_;  // a fixed seed: a run with the same traffic damages the same bytes
};

}  // namespace qr5820::virtual_radio
