#include "cli/terminal/closed_output.h"

namespace qr5820 {

// Windows has no signal for a closed pipe: the write into it fails with ERROR_NO_DATA and the program goes on.
void SurviveClosedOutput() {}

}  // namespace qr5820
