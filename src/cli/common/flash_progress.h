#pragma once
// What the radio's flash holds at the end of a Write that did not complete, judged from the steps the
// Write began: a step begins only after every step before it succeeded.

#include <string>

namespace qr5820 {

class FlashProgress {
public:
    enum class Stage {
        Untouched,       // nothing erased
        MainIncomplete,  // main program erased, partly written, or refused by the checksum check
        MainVerified,    // main program written and its checksum verified; finishing not acknowledged
        MainFinished,    // main program complete; the boot program not yet touched
        BootIncomplete,  // main program complete; boot program erased or partly written
        Complete,        // everything written; only the end of the session is left
    };

    // A step of the Write begins ("erase sector 11", "finish", "end command", ...).
    void OnStep(const std::string& name);
    Stage stage() const { return stage_; }

    // The sentence under an error or an abandon: what the radio now holds and what to do.
    std::string HeldText() const;

private:
    Stage stage_ = Stage::Untouched;
};

}  // namespace qr5820
