#include "update/radio_survey.h"

#include "protocol/flash_exchanges.h"
#include "protocol/primitives.h"
#include "update/step_names.h"
#include "update/updater.h"

#include <algorithm>

namespace qr5820 {
namespace {

// The Write's own first steps: up to the identity nothing differs.
constexpr StepFunction kSurveySteps[] = {StepOpenPort, StepEnterLoader, StepReadIdentity};

// Between two reads after the identity, as the Write's step table does before each step.
bool Stopped(Updater& updater, ResultCode& code) {
    if (!updater.StopRequested()) return false;
    code = ResultCanceled;
    return true;
}

bool ReadFacts(Updater& updater, RadioFacts& facts, ResultCode& code) {
    if (!RunSteps(kSurveySteps, updater, code, OnCancel::Stop)) return false;
    facts.loaderBaud = updater.link.AnsweredBaud();
    facts.identityRead = true;
    facts.identity = updater.state.radioIdentity;
    facts.modelMatches = std::equal(kExpectedModelRecord.begin(), kExpectedModelRecord.end(), facts.identity.begin());
    if (!facts.modelMatches) return true;

    if (Stopped(updater, code)) return false;
    updater.NoteStep(StepName(StepReadBootVersion));
    if (!ReadBootVersion(updater.link, facts.bootVersion, code)) return false;
    facts.bootVersionRead = std::any_of(facts.bootVersion.begin(), facts.bootVersion.end(),
                                        [](uint8_t b) { return b != 0xFF; });

    if (Stopped(updater, code)) return false;
    updater.NoteStep(kFirmwareInfoStep);
    facts.firmwareInfo.fill(0xFF);
    if (!ReadFirmwareInfo(updater.link, facts.firmwareInfo.data(), &code)) return false;
    facts.firmwareInfoRead = true;
    return true;
}

}  // namespace

SurveyReport SurveyRadio(Updater& updater, RadioFacts& facts, SurveyEnd end) {
    facts = RadioFacts{};
    updater.loaderConnected = false;
    updater.flashTouched = false;
    ResultCode code = ResultNone;
    updater.LockControls();
    const bool read = ReadFacts(updater, facts, code);
    // The loader, once it answered, is told to end whatever happened after: the radio is left as it was.
    // It is no step of its own: a failure keeps the name of the step that failed.
    if (updater.loaderConnected && (end == SurveyEnd::Always || !facts.identityRead || facts.modelMatches)) {
        ResultCode ignored = ResultNone;
        (void)SendEnd(updater.link, &ignored);
    }
    (void)LinkClose(updater.link, nullptr);  // what was read stands; a port that will not close changes none of it
    updater.UnlockControls();
    if (read) return {SurveyOutcome::Read, ResultNone};
    // A stop asked for during a read that then failed is still the person's stop.
    const bool canceled = code == ResultCanceled || updater.StopRequested();
    return {canceled ? SurveyOutcome::Canceled : SurveyOutcome::Failed, canceled ? ResultCanceled : code};
}

}  // namespace qr5820
