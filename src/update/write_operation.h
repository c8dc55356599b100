#pragma once
// The Write operation from the button press to its one closing message.

#include "protocol/result_code.h"

namespace qr5820 {

class Updater;

enum class WriteOutcome { Completed, Canceled, Failed };

struct WriteReport {
    WriteOutcome outcome;
    ResultCode code;  // the code the operation ended with (0 when none was written)
};

// Locks the controls, runs the pre-write table and the chosen write procedure, closes the port,
// shows exactly one closing message (none after a cancel), empties the bar and unlocks the controls.
WriteReport OnWrite(Updater& updater);

}  // namespace qr5820
