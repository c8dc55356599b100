/*
 * Tracks how far a Write has taken the radio's flash. Each step name goes to OnStep, which moves a
 * one-way stage machine forward, and HeldText turns the stage reached into the sentence shown
 * after a failure or an abandon.
 */
#include "cli/common/flash_progress.h"

#include "protocol/protocol_constants.h"
#include "update/step_names.h"

namespace qr5820 {
namespace {

// Matches any step whose name starts with "erase sector ", because rfind from position 0 checks
// only the prefix.
bool IsErase(const std::string& name) { return name.rfind("erase sector ", 0) == 0; }

bool IsBootErase(const std::string& name) { return name == EraseStepName(kBootSector); }

}  // namespace

void FlashProgress::OnStep(const std::string& name) {
    using enum Stage;
    // Each move needs the stage just before it, so a step out of order leaves the stage as it is.
    // "end command" completes from any stage after the first erase; for example, MainIncomplete
    // goes straight to Complete.
    if (stage_ == Untouched && IsErase(name)) stage_ = MainIncomplete;
    else if (stage_ == MainIncomplete && name == "finish") stage_ = MainVerified;
    else if (stage_ == MainVerified && name == "boot preparation") stage_ = MainFinished;
    else if (stage_ == MainFinished && IsBootErase(name)) stage_ = BootIncomplete;
    else if (stage_ != Untouched && name == "end command") stage_ = Complete;
}

std::string FlashProgress::HeldText() const {
    switch (stage_) {
        case Stage::Untouched: return "The radio's flash was not touched.";
        case Stage::MainIncomplete:
            return "The radio holds incomplete firmware: write it again.";
        case Stage::MainVerified:
            return "The firmware was written and its checksum verified, but the radio did not acknowledge finishing "
                   "it: write it again.";
        case Stage::MainFinished:
            return "The main program was written and verified; the boot program was not touched. Write again with "
                   "--boot to replace it.";
        case Stage::BootIncomplete:
            return "The main program was written and verified, but the boot program is incomplete: write again "
                   "with --boot before the radio is switched off.";
        case Stage::Complete:
            return "The firmware was written and verified; only the end of the loader session was not acknowledged. "
                   "Switch the radio off and on: it should start with the new firmware (if it does not, write it "
                   "again).";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace qr5820
