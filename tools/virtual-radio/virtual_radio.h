#pragma once

#include "virtual-radio/flash.h"
#include "virtual-radio/options.h"
#include "virtual-radio/presence.h"
#include "virtual-radio/pty_line.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"

namespace qr5820::virtual_radio {

// The radio on its end of the line: waits for the port to open, serves loader sessions, and survives the port
// being closed and opened again any number of times.
class VirtualRadio {
public:
    VirtualRadio(const RadioOptions& options, PtyLine& line, const StopSignal& stop, Transcript& transcript,
                 Flash& flash, const Presence& presence);

    // Serves until a stop, a hang-up fault, or, with --once, the end of the first session that began.
    void Serve();

    // Writes the flash dump when one was asked for; false, with a message on stderr, when it cannot.
    bool SaveDump() const;

private:
    const RadioOptions& options_;
    PtyLine& line_;
    const StopSignal& stop_;
    Transcript& transcript_;
    Flash& flash_;
    const Presence& presence_;
};

}  // namespace qr5820::virtual_radio
