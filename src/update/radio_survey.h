#pragma once
// Reading a radio without touching it: the first exchanges of a Write (port, loader search, identity, boot
// version, firmware information), then the end command and the port closed. No erase, no block, no speed
// change. A radio of another model is asked nothing after its identity.

#include "protocol/flash_exchanges.h"
#include "protocol/protocol_constants.h"
#include "protocol/result_code.h"
#include "update/prewrite_steps.h"

#include <array>
#include <cstdint>

namespace qr5820 {

class Updater;

struct RadioFacts {
    uint32_t loaderBaud = 0;             // the trial speed the loader answered at; 0: not found
    bool identityRead = false;
    std::array<uint8_t, 48> identity{};  // bytes 0..15: model name and market code
    bool modelMatches = false;
    bool bootVersionRead = false;        // false also when the radio does not answer the command
    BootVersionAnswer bootVersion{};
    bool firmwareInfoRead = false;
    std::array<uint8_t, kFirmwareInfoSize> firmwareInfo{};  // type letter and version
};

enum class SurveyOutcome {
    Read,      // everything the radio tells was read (for another model: its identity)
    Canceled,  // a stop request ended it
    Failed,    // the port, the loader or an answer failed; the code says which
};

struct SurveyReport {
    SurveyOutcome outcome = SurveyOutcome::Failed;
    ResultCode code = ResultNone;
};

// The step names of the survey's own reads, for the observer (the others are the Write's names).
inline constexpr const char* kFirmwareInfoStep = "firmware info";

// Whether the loader is told to end after the reading: always (as `info` does), or only for this model's radio,
// which leaves another model untouched past its identity, as the Write does.
enum class SurveyEnd { Always, OwnModelOnly };

SurveyReport SurveyRadio(Updater& updater, RadioFacts& facts, SurveyEnd end = SurveyEnd::Always);

}  // namespace qr5820
