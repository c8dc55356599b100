#pragma once
// Everything `qr5820 write` tells the person or the script, one call per event, with the port it
// concerns. Implemented for people (text_events.h) and for scripts (json_events.h). Several Writes
// report at once, so every implementation is safe to call from any thread.

#include "update/front_end.h"

#include <string>
#include <vector>

namespace qr5820 {

struct WriteResult {
    std::string port;
    int exitStatus = 0;
    std::string outcome;  // "completed", "canceled", "failed", "abandoned"
    std::string detail;   // why, when it did not complete; empty after "Writing completed."
    double seconds = 0;
};

class WriteEvents {
public:
    virtual ~WriteEvents() = default;

    virtual void Start(const std::string& port, const std::string& firmware, const std::string& checksum) = 0;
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
};

}  // namespace qr5820
