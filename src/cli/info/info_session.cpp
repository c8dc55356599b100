/*
 * Reads one radio for `qr5820 info` and turns the survey into an InfoResult. Run first checks
 * whether other programs hold the device. It then runs SurveyRadio over a Radio built on this
 * session, using a front end that answers nothing. It maps the survey outcome to an outcome word
 * and exit status, records the finish in the history, and times the whole call.
 */
#include "cli/info/info_session.h"

#include "cli/common/exit_status.h"
#include "cli/info/plain_front_end.h"
#include "cli/common/port_messages.h"

#include <chrono>

namespace qr5820 {
namespace {

constexpr const char* kCanceledText = "Interrupted: the loader was told to end and the port put back.";
// The search had not found the loader: no command but its entry tries went out, and there is nothing to end.
constexpr const char* kCanceledBeforeLoaderText =
    "Interrupted before the loader answered: nothing was left to end, and the port is back as it was.";

}  // namespace

InfoSession::InfoSession(std::string port, uint32_t entryBaud, const UpdaterState& firmware, bool bootCheck,
                         std::function<void(const std::string&, const std::string&)> notice, PortTable& table)
    : RadioSession(std::move(port), entryBaud, firmware, "Reading", table),
      bootCheck_(bootCheck),
      notice_(std::move(notice)) {}

InfoResult InfoSession::Run() {
    const auto started = std::chrono::steady_clock::now();
    InfoResult result;
    result.port = port_;
    result.device = devicePath_;
    PlainFrontEnd ui;  // reading asks nothing; the survey needs a front end only to wait for its worker
    Radio radio(*this, ui);

    // Because the report starts out as a port-open failure, a device held by others ends as failed
    // without the survey ever running, and the holders become its detail.
    SurveyReport report{SurveyOutcome::Failed, ResultPortOpenFailed};
    result.detail = HeldByOthersDetail(devicePath_);
    if (result.detail.empty()) {
        report = SurveyRadio(radio.updater, result.facts);
        // Which interrupt text is used depends on whether an end command was sent to the loader.
        if (report.outcome == SurveyOutcome::Canceled)
            result.detail = EndSent() ? kCanceledText : kCanceledBeforeLoaderText;
        else if (report.outcome == SurveyOutcome::Failed)
            result.detail = report.code == ResultPortOpenFailed ? OpenFailureDetail(port_, devicePath_)
                                                                : FailureDetail(radio, report.code);
    }
    rule_.Finished();
    switch (report.outcome) {
        case SurveyOutcome::Read:
            result.outcome = "read";
            result.exitStatus = kExitCompleted;
            result.summary = SummarizeRadio(result.facts, state_, bootCheck_);
            break;
        case SurveyOutcome::Canceled:
            result.outcome = "canceled";
            result.exitStatus = kExitCanceled;
            break;
        case SurveyOutcome::Failed:
            result.outcome = "failed";
            result.exitStatus = kExitError;
            break;
    }
    // The history gets the verdict for a read radio, and the failure or interrupt detail
    // otherwise.
    FinishRecord(OutcomeOfSurvey(report.outcome), result.outcome == "read" ? result.summary.verdict : result.detail);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace qr5820
