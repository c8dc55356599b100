/*
 * RadioSession listens to its own radio's link and updater. Each step, block, transfer and
 * exchange goes on to the step notes, to the history recorder when there is one, and to a transfer
 * listener when one is set. Radio builds the link on the session's port and makes the session
 * observer of both the link and the updater. RecordIn must come before BeginRecord for anything to
 * be recorded.
 */
#include "cli/common/radio_session.h"

#include "cli/common/history_options.h"
#include "cli/common/port_arguments.h"
#include "update/prewrite_steps.h"
#include "update/step_names.h"

namespace qr5820 {

RadioSession::RadioSession(std::string port, uint32_t entryBaud, const UpdaterState& prepared, std::string verb,
                           PortTable& table)
    : port_(std::move(port)),
      devicePath_(PortArgumentPath(table, port_)),
      entryBaud_(entryBaud),
      state_(prepared),
      table_(table),
      verb_(std::move(verb)) {}

RadioSession::Radio::Radio(RadioSession& session, FrontEnd& shown, Clock& clock)
    : link(SystemSerialDevices(), clock), ui(shown, session.recorder_.get()), updater(session.state_, link, ui) {
    SetPortArgument(session.table_, link, session.port_);
    // The options accepted only trial speeds (or none).
    (void)link.SetFirstTrialBaud(session.entryBaud_);
    link.SetObserver(&session);
    updater.observer = &session;
}

std::string RadioSession::FailureDetail(const Radio& radio, ResultCode code) const {
    // The device path is passed only when the link reports the device vanished, so the detail line
    // can name the device as the cause.
    return notes_.FailureDetail(code, radio.link.DeviceVanished() ? devicePath_ : std::string());
}

void RadioSession::OnStep(const std::string& name) {
    notes_.OnStep(name);
    if (recorder_) recorder_->OnStep(name);
    // The port has opened; the search at the trial speeds shows nothing else for up to about 20 s.
    if (name == StepName(StepEnterLoader))
        Notice(verb_ + " through " + devicePath_ + "; finding the radio's loader can take up to 20 s.");
    // The subclass hook runs last, after the notes and the record have taken the step.
    StepBegins(name);
}

void RadioSession::OnBlock(const char* transfer, int number, int count) {
    notes_.OnBlock(transfer, number, count);
    if (recorder_) recorder_->OnBlock(transfer, number, count);
}

void RadioSession::OnTransfer(const WireTransfer& transfer) {
    // Only replies from the radio feed the notes; transfers to the radio go only to the listener
    // and the record.
    if (transfer.direction == WireDirection::FromRadio) notes_.OnReply(transfer.reply);
    if (transferListener_) transferListener_->OnTransfer(transfer);
    if (recorder_) recorder_->OnTransfer(transfer);
}

void RadioSession::RecordIn(HistoryLog& log, HistoryRecord base, std::shared_future<std::string> imageSha256) {
    DescribeAttemptPort(base, port_, devicePath_);
    recorder_ = std::make_unique<AttemptRecorder>(log, std::move(base), std::move(imageSha256));
}

// Without a recorder there is nothing to commit, and the result is true.
bool RadioSession::BeginRecord(HistoryProblem& problem) { return !recorder_ || recorder_->Begin(problem); }

void RadioSession::AbandonRecord(const std::string& why) { FinishRecord(RecordOutcome::Failed, why); }

void RadioSession::FinishRecord(RecordOutcome outcome, const std::string& detail) {
    HistoryProblem problem;
    // Without a recorder nothing happens. A Finish that fails reports its problem instead of
    // returning it.
    if (recorder_ && !recorder_->Finish(outcome, detail, problem)) TellHistoryProblem(problem);
}

void RadioSession::RecordFlashTouched() {
    if (recorder_) recorder_->FlashAboutToBeTouched();
}

void RadioSession::OnExchange(const ExchangeReport& report) {
    // An End command whose answer is NotSent never reached the loader, so it does not count.
    // endSent_ is atomic, so another thread may read it while this one sets it.
    if (report.kind == ExchangeKind::End && report.answer != Reply::NotSent) endSent_ = true;
    if (recorder_) recorder_->OnExchange(report);
    if (transferListener_) transferListener_->OnExchange(report);
}

}  // namespace qr5820
