#pragma once
// The Write operation from the button press to its one closing message.

#include "protocol/result_code.h"

namespace qr5820 {

class Updater;

// Abandoned: stopped on request after the flash was touched; no closing message (the front end explains).
enum class WriteOutcome { Completed, Canceled, Failed, Abandoned };

struct WriteReport {
    WriteOutcome outcome;
    ResultCode code;  // the code the operation ended with (0 when none was written)
};

// Locks the controls, runs the pre-write table and the chosen write procedure, closes the port,
// shows exactly one closing message (none after a cancel), empties the bar and unlocks the controls.
WriteReport OnWrite(Updater& updater);

}  // namespace qr5820
