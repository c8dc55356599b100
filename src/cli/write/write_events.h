#pragma once
// Everything `qr5820 write` tells the person or the script, one call per event, with the port it
// concerns. Implemented for people (text_events.h) and for scripts (json_events.h). Several Writes
// report at once, so every implementation is safe to call from any thread.

#include "update/front_end.h"

#include <string>
#include <vector>

namespace qr5820 {

// What a radio is about to be written with, told once per port before its Write begins.
struct WriteStart {
    std::string port;
    std::string device;           // the device the port names; empty for a number outside the port table
    std::string title;            // the title line with the firmware's version, as the desktop program shows it
    std::string firmwareVersion;  // "V1.00.00"
    std::string checksum;         // four hex digits
    int speedCode = 0;            // the transfer speed the radio will be asked for
};

struct WriteResult {
    std::string port;
    std::string device;   // as in WriteStart
    int exitStatus = 0;
    std::string outcome;  // "completed", "canceled", "failed", "abandoned"
    std::string detail;   // why, when it did not complete; empty after "Writing completed."
    double seconds = 0;
};

class WriteEvents {
public:
    virtual ~WriteEvents() = default;

    virtual void Start(const WriteStart& start) = 0;
    // A line of information that is no box ("Writing through ...", the interrupt warning).
    virtual void Notice(const std::string& port, const std::string& text) = 0;
    virtual void Step(const std::string& port, const std::string& name) = 0;
    virtual void Box(const std::string& port, const std::string& title, const std::string& text, BoxIcon icon) = 0;
    virtual void Answer(const std::string& port, BoxAnswer answer, const std::string& how) = 0;
    virtual void ProgressRange(const std::string& port, int maximum) = 0;
    // A position outside 0..maximum ends the bar.
    virtual void Progress(const std::string& port, int position) = 0;
    // The line under a box that says what happened (stderr for people).
    virtual void Detail(const std::string& port, const std::string& text) = 0;
    virtual void Result(const WriteResult& result) = 0;
    // After every Write has ended.
    virtual void Summary(const std::vector<WriteResult>& results) = 0;
    // The terminal on stderr has shown a typed Ctrl-C as "^C" where its cursor was: end that line.
    virtual void EndTypedLine() = 0;
};

}  // namespace qr5820
