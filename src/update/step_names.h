#pragma once
// The name a person reads for each step of the Write tables ("loader search", "checksum check").

#include "update/step.h"

#include <string>

namespace qr5820 {

// The step's name, or nothing for a step that names its own parts (the erases, the transfers).
const char* StepName(StepFunction step);
// The name of one erase of a write procedure ("erase sector 03").
std::string EraseStepName(int sector);
// Where a transfer stands, as a person reads it: "block 6 of 7936", "boot block 2 of 128".
std::string BlockPlaceText(const std::string& transfer, int number, int count);

}  // namespace qr5820
