#pragma once
// A control line of `qr5820 station --json` on standard input: one flat JSON object a line,
//   {"control": "disarm", "slot": "port1"}    also "arm"; the slot by its name or its key
//   {"control": "stop"}                        as the first Ctrl-C: nothing new is armed, writes finish

#include <optional>
#include <string>

namespace qr5820 {

struct ControlLine {
    std::string control;  // "arm", "disarm", "stop"
    std::string slot;
};

// Nothing for a line that is no such object (its members strings, "control" one of the three, "slot" given
// for arm and disarm).
std::optional<ControlLine> ParseControlLine(const std::string& line);

}  // namespace qr5820
