#include "cli/station/station_attempt.h"

#include "cli/common/other_users_check.h"
#include "cli/common/port_messages.h"
#include "platform/port_status.h"
#include "update/port_sharing.h"
#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/step_names.h"
#include "update/write_operation.h"

namespace qr5820 {
namespace {

// How a recorded attempt (a loader answered at a new radio) ended, in the history's words.
RecordOutcome RecordOutcomeOf(AttemptResult::Kind kind) {
    using Kind = AttemptResult::Kind;
    switch (kind) {
        case Kind::Completed: return RecordOutcome::Completed;
        case Kind::Refused: return RecordOutcome::Refused;
        case Kind::Canceled: return RecordOutcome::Canceled;
        case Kind::Abandoned: return RecordOutcome::Abandoned;
        default: return RecordOutcome::Failed;
    }
}

}  // namespace

// The Write's front end at a slot: its questions answered as the decision foresaw, its boxes and progress
// passed on to the slot.
class StationAttempt::Answers : public FrontEnd {
public:
    explicit Answers(StationAttempt& attempt) : attempt_(attempt) {}

    bool typeChangeExpected = false;

    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override {
        BoxAnswer answer = BoxAnswer::Ok;
        if (buttons == BoxButtons::OkCancel) {
            // The decision stands on what the radio said a moment ago. A question it did not foresee means
            // another radio on the line: Cancel, and the slot reads the radio again.
            const bool foreseen =
                title == kTitleVersionChange || (title == kTitleFirmwareTypeChange && typeChangeExpected);
            answer = foreseen ? BoxAnswer::Ok : BoxAnswer::Cancel;
        } else {
            attempt_.listener_.Box(title, text, icon);
        }
        if (attempt_.recorder_) attempt_.recorder_->OnBox(text, buttons, answer);
        return answer;
    }

    void SetProgressRange(int maximum) override { attempt_.listener_.ProgressRange(maximum); }

    void SetProgressPosition(int position) override {
        if (position < 0) return;  // the bar emptied at the end: the slot's state says the rest
        const int mainBlocks = static_cast<int>(attempt_.state_.mainBlocks.size());
        attempt_.listener_.Progress(attempt_.notes_.BlocksDone(position, mainBlocks));
    }

    void LockControls(bool) override {}
    void UnlockControls(bool) override {}

private:
    StationAttempt& attempt_;
};

StationAttempt::StationAttempt(const AttemptSettings& settings, const UpdaterState& prepared,
                               AttemptListener& listener, PortTable& table, Clock& clock,
                               const AttemptRecording* recording)
    : RadioSession(settings.port, settings.firstBaud, prepared, "Writing", table),
      settings_(settings),
      listener_(listener),
      clock_(clock),
      recording_(recording) {}

bool StationAttempt::MayTouchFlash() {
    if (!rule_.MayTouchFlash()) return false;
    RecordFlashTouched();
    return true;
}

void StationAttempt::BeginRecording() {
    if (!recording_) return;
    HistoryRecord record = recording_->shared.base;
    // A watched slot is named by its entry in the folder; a fixed one is its port, said once already.
    if (record.slot.empty() && settings_.slot != settings_.port) record.slot = settings_.slot;
    RecordIn(recording_->log, std::move(record), recording_->shared.imageSha256);
    HistoryProblem problem;
    if (BeginRecord(problem)) return;
    recordProblem_ = HistoryProblemText(problem);
    recorder_.reset();
}

void StationAttempt::StepBegins(const std::string& name) {
    if (!answered_ && name == StepName(StepReadIdentity)) {
        answered_ = true;
        if (newRadio_) {
            listener_.RadioAnswered();
            BeginRecording();
        }
    }
    if (answered_ && newRadio_) listener_.StepBegins(name);
}

SurveyReport StationAttempt::Survey(Radio& radio, RadioFacts& facts, bool newRadio) {
    started_ = std::chrono::steady_clock::now();
    newRadio_ = newRadio;
    // Privileged programs pass the kernel's exclusive mode; a port another program holds is never shared,
    // nor one that programs of other users might hold unseen, unless the bench said go.
    const HolderSearch search = devicePath_.empty() ? HolderSearch{} : SearchPortHolders(devicePath_);
    if (!search.holders.empty())
        heldDetail_ = "Cannot open " + devicePath_ + ": " + InUseText(search.holders);
    else if (!search.Complete() && !settings_.uncheckedHoldersOk)
        heldDetail_ = "Not written: programs of other users could not be checked for " + devicePath_ +
                      "; run as root, or give " + kUncheckedHoldersOkOption + " once no other program uses the port.";
    if (!heldDetail_.empty()) return {SurveyOutcome::Failed, ResultPortOpenFailed};
    return SurveyRadio(radio.updater, facts, SurveyEnd::OwnModelOnly);
}

AttemptResult StationAttempt::Unanswered(const SurveyReport& report) {
    AttemptResult result;
    if (report.outcome == SurveyOutcome::Canceled) {
        result.kind = AttemptResult::Kind::Canceled;
    } else if (report.code == ResultPortOpenFailed) {
        result.kind = AttemptResult::Kind::CannotOpen;
        result.message = !heldDetail_.empty() ? heldDetail_ : OpenFailureDetail(port_, devicePath_);
    } else if (!answered_) {
        result.kind = AttemptResult::Kind::NoAnswer;
    } else {
        // A loader answered, then the reading failed: an attempt that failed before the flash.
        result.kind = AttemptResult::Kind::Failed;
        result.message = ResultMessageText(report.code);
        result.detail = notes_.FailureDetail(report.code);
    }
    return result;
}

AttemptResult StationAttempt::Search() {
    Answers answers(*this);
    Radio radio(*this, answers, clock_);
    RadioFacts facts;
    const SurveyReport report = Survey(radio, facts, /*newRadio=*/true);
    if (report.outcome != SurveyOutcome::Read) return Finish(Unanswered(report));

    AttemptResult result;
    result.loaderBaud = facts.loaderBaud;
    result.identity = facts.identity;
    const PolicyDecision decision = DecideWrite(facts, state_.mainVersion, state_.bootVersion, settings_.policy);
    listener_.Decided(decision);
    if (!recordProblem_.empty()) {
        // A write whose record cannot be kept does not start.
        result.kind = AttemptResult::Kind::Failed;
        result.message = "Not written: the history cannot keep its record";
        result.detail = recordProblem_;
        return Finish(result);
    }
    if (!decision.write) {
        result.kind = AttemptResult::Kind::Refused;
        result.message = decision.reason;
        return Finish(result);
    }
    answers.typeChangeExpected = decision.typeChange;
    (void)radio.link.SetFirstTrialBaud(facts.loaderBaud);  // found there a moment ago
    return Finish(Write(radio, result));
}

AttemptResult StationAttempt::Write(Radio& radio, AttemptResult result) {
    const WriteReport report = OnWrite(radio.updater);
    rule_.Finished();
    switch (report.outcome) {
        case WriteOutcome::Completed:
            result.kind = AttemptResult::Kind::Completed;
            result.message = kTextWritingCompleted;
            break;
        case WriteOutcome::Canceled:
            result.kind = AttemptResult::Kind::Canceled;
            break;
        case WriteOutcome::Abandoned:
            result.kind = AttemptResult::Kind::Abandoned;
            result.message = "Abandoned";
            result.detail = notes_.AbandonDetail();
            break;
        case WriteOutcome::Failed:
            result.kind = AttemptResult::Kind::Failed;
            result.message = ResultMessageText(report.code);
            result.detail = report.code == ResultPortOpenFailed ? OpenFailureDetail(port_, devicePath_)
                                                                : notes_.FailureDetail(report.code);
            break;
    }
    return result;
}

AttemptResult StationAttempt::Recheck(const RadioIdentity& known) {
    Answers answers(*this);
    Radio radio(*this, answers, clock_);
    RadioFacts facts;
    const SurveyReport report = Survey(radio, facts, /*newRadio=*/false);
    AttemptResult result;
    if (report.outcome == SurveyOutcome::Read) {
        result.kind = facts.identity == known ? AttemptResult::Kind::StillThere : AttemptResult::Kind::OtherRadio;
        result.loaderBaud = facts.loaderBaud;
        return Finish(result);
    }
    result = Unanswered(report);
    // Whatever answered and then failed to be read is something at the line: not a departure.
    if (result.kind == AttemptResult::Kind::Failed) {
        result = AttemptResult();
        result.kind = AttemptResult::Kind::StillThere;
    }
    return Finish(result);
}

AttemptResult StationAttempt::Finish(AttemptResult result) {
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (recorder_) FinishRecord(RecordOutcomeOf(result.kind), result.kind == AttemptResult::Kind::Refused
                                                                  ? result.message : result.detail);
    return result;
}

AttemptEnd EndOf(const AttemptResult& result) {
    using Kind = AttemptResult::Kind;
    AttemptEnd end;
    end.seconds = result.seconds;
    end.detail = result.kind == Kind::Refused ? result.message : result.detail;
    switch (result.kind) {
        case Kind::Completed: end.outcome = "completed"; break;
        case Kind::Refused:
            end.outcome = "refused";
            // As `qr5820 write` would end for this radio: another model is an error, a radio left alone is not.
            end.exitStatus = result.message == kTextWrongModel ? 1 : 0;
            break;
        case Kind::Abandoned: end.outcome = "abandoned"; end.exitStatus = 1; break;
        case Kind::Canceled: end.outcome = "canceled"; end.exitStatus = 3; break;
        default: end.outcome = "failed"; end.exitStatus = 1; break;
    }
    return end;
}

}  // namespace qr5820
