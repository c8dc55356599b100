#pragma once
// How `qr5820 info` shows a radio: a block of lines for people, or one JSON object for scripts.

#include "cli/info/info_session.h"

#include <string>
#include <vector>

namespace qr5820 {

// The first line is the verdict (or why the radio was not read); the lines under it say what it holds.
std::string InfoText(const InfoResult& result);

// port, model, boot, firmware, verdict: one row per radio, after several were read.
std::string InfoTable(const std::vector<InfoResult>& results);

// One line of JSON (see the README for its members).
std::string InfoJson(const InfoResult& result);

}  // namespace qr5820
