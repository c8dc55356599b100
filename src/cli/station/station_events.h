#pragma once
// Everything the station tells the person or the script, one call per event, with the slot it concerns.
// Views of the slots' states: the live table on a terminal (live_table.h), one plain line per event
// (plain_lines.h), JSON Lines (station_json.h). Slots report from their own threads, so every view is safe
// to call from any thread.

#include "station/slot_machine.h"
#include "update/front_end.h"

#include <string>

namespace qr5820 {

// One slot as a view shows it.
struct SlotView {
    std::string slot;     // its name: the link's name in the watched folder, or the port as given
    std::string port;     // what is opened
    std::string key;      // the key that arms and disarms it in the table ("" when it has none)
    SlotState state = SlotState::Empty;
    std::string model;    // what the last radio said it is
    std::string before;   // its firmware version when it arrived
    std::string after;    // what was, or is being, written
    int position = 0;     // blocks acknowledged, while writing
    int maximum = 0;
    double bytesPerSecond = 0;
    std::string outcome;  // the last attempt's end: the closing message, the refusal's reason, why it cannot open
};

// How one attempt ended, for scripts (the write command's result fields, and the refusal's reason).
struct AttemptEnd {
    int exitStatus = 0;
    std::string outcome;  // "completed", "failed", "abandoned", "refused"
    std::string detail;   // why it did not complete; the refusal's reason
    double seconds = 0;
};

struct StationTotals {
    int completed = 0;
    int failed = 0;
    int refused = 0;
    int running = 0;
    double hours = 0;  // since the station started
};

class StationEvents {
public:
    virtual ~StationEvents() = default;

    // The slot's state or outcome changed (also a new slot, or an ignored entry).
    virtual void Changed(const SlotView& slot) = 0;
    // Blocks acknowledged while writing.
    virtual void Progress(const SlotView& slot) = 0;
    // A step of an attempt begins, once a radio has answered ("identity", "erase sector 11", ...).
    virtual void Step(const SlotView& slot, const std::string& step) = 0;
    // A closing message of the Write, as its box would show it.
    virtual void Message(const SlotView& slot, const std::string& title, const std::string& text, BoxIcon icon) = 0;
    // The line under an error that says what failed and what the radio holds.
    virtual void Detail(const SlotView& slot, const std::string& text) = 0;
    virtual void Result(const SlotView& slot, const AttemptEnd& end) = 0;
    // A line for the whole station (stopping, a control line not understood).
    virtual void Notice(const std::string& text) = 0;
    // The counters changed; the last call is the station's summary.
    virtual void Totals(const StationTotals& totals) = 0;
    // The station has ended: no more events.
    virtual void Close() {}
};

// Radios completed per hour since the start; 0 before the first.
inline double RadiosPerHour(const StationTotals& totals) {
    return totals.hours > 0 ? totals.completed / totals.hours : 0;
}

}  // namespace qr5820
