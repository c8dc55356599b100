#pragma once
// Output is for the person; it must never end or pause a write. A reader that goes away (`| head`, a `tee`
// killed by the same Ctrl-C) or a full disk only makes the printing fail. posix_closed_output.cpp and
// win32_closed_output.cpp implement it.

namespace qr5820 {

// From here on a write into a closed pipe fails with an error instead of ending the process.
void SurviveClosedOutput();

}  // namespace qr5820
