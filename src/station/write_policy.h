#pragma once
// Whether the station writes a radio it has just identified. Nobody is asked: the policy decides, from what
// the radio said and the firmware's versions, and says why in words a person at the bench reads.
// By default a radio is written when its firmware is older than the image's; the flags widen that.
// A radio of another model or market is always refused.

#include "image/signature.h"
#include "update/radio_survey.h"

#include <string>

namespace qr5820 {

struct WritePolicy {
    bool rewriteSame = false;  // --rewrite-same: also the same version
    bool downgrade = false;    // --downgrade: also a radio that holds a later version
    bool typeChange = false;   // --type-change: also another firmware type (whatever the versions)
    bool boot = false;         // --boot: a boot program that differs is a reason to write too
};

struct PolicyDecision {
    bool write = false;
    bool typeChange = false;  // the write changes the firmware type (so its question is expected)
    std::string model;        // what the radio said it is ("PZV7731A")
    std::string before;       // the radio's firmware version, "No Data" when it holds none
    std::string after;        // the image's
    std::string reason;       // what the write does, or why the radio is refused
};

PolicyDecision DecideWrite(const RadioFacts& facts, const Version& mainVersion, const Version& bootVersion,
                           const WritePolicy& policy);

}  // namespace qr5820
