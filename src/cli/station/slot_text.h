#pragma once
// A slot as words, the same in the live table and the plain lines.

#include "cli/station/station_events.h"

#include <string>

namespace qr5820 {

// "searching", "writing  45% 28.1 kB/s 0:31 left", "done".
std::string StateText(const SlotView& slot);
// "V0.99.00 -> V1.00.00", "V1.00.00" (refused: nothing written), or "".
std::string VersionsText(const SlotView& slot);
// The counters and radios per hour: "completed 3  failed 1  refused 0  running 2  212.5 radios/h".
std::string TotalsText(const StationTotals& totals);
// At most `width` characters; a cut text ends in "~" so that it does not pass for whole.
std::string Fit(const std::string& text, size_t width);

}  // namespace qr5820
