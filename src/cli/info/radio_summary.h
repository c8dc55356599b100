#pragma once
// What `qr5820 info` tells of one radio: what it holds, read as text, and what a write of the chosen
// firmware would do to it, with the one line a person reads first.

#include "update/radio_survey.h"
#include "update/updater_state.h"

#include <string>

namespace qr5820 {

struct RadioSummary {
    std::string model;            // bytes 0..15 of the identity as said ("PZV7731A", "PZV7731A<FF>EU")
    std::string modelBytes;       // the same 16 bytes in hex
    bool modelMatches = false;
    bool bootVersionRead = false;
    std::string bootVersion;      // "B1.00.00"; "no answer" when the radio did not say
    bool firmwarePresent = false;
    std::string firmwareType;     // "COMMON", "DMR", "NXDN", the letter itself; empty when the radio names none
    std::string firmwareVersion;  // "V0.99.00", or "No Data" when the radio holds none, "(blank)" for zeros
    std::string typeChange;       // "COMMON -> DMR" when a write would change the type; else empty
    std::string versionChange;    // "V0.99.00 -> V1.00.00"; empty when the versions are equal
    bool bootChecked = false;     // --boot: the boot program is compared
    bool bootWouldBeRewritten = false;
    // "would update V0.99.00 -> V1.00.00", "would go back ...", "would change ..." (no order: another type
    // with the same numbers, or no version), "already V1.00.00", "wrong model: ..."
    std::string verdict;
};

// firmware: the prepared state of the firmware a write would use; bootCheck: --boot.
RadioSummary SummarizeRadio(const RadioFacts& facts, const UpdaterState& firmware, bool bootCheck);

}  // namespace qr5820
