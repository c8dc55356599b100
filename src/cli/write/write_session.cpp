/*
 * Runs one radio's Write and turns its end into a WriteResult. The constructor hooks an optional
 * protocol trace into the link. Run builds a front end whose stop check and block counter read
 * this session's interrupt rule and notes, then drives OnWrite through a Radio. From the outcome
 * it picks a detail line, closes the history record and reports the result through the shared
 * events.
 */
#include "cli/write/write_session.h"

#include "cli/common/exit_status.h"
#include "cli/common/port_messages.h"
#include "update/messages.h"
#include "update/write_operation.h"

#include <chrono>

namespace qr5820 {
namespace {

constexpr const char* kCanceledText = "Canceled before the radio's flash was touched.";

// The final return only serves a value outside the four enumerators.
const char* OutcomeName(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Completed: return "completed";
        case WriteOutcome::Canceled: return "canceled";
        case WriteOutcome::Failed: return "failed";
        case WriteOutcome::Abandoned: return "abandoned";
    }
    return "failed";
}

}  // namespace

WriteSession::WriteSession(SessionSettings settings, const UpdaterState& prepared, WriteEvents& events,
                           TraceFile* trace, PortTable& table)
    : RadioSession(settings.port, settings.entryBaud, prepared, "Writing", table),
      settings_(std::move(settings)),
      events_(events) {
    if (trace) {
        trace_ = std::make_unique<ProtocolTrace>(*trace, port_);
        SetTransferListener(trace_.get());
    }
}

// The rule decides first; only when it allows is the record marked as flash touched, before the
// go-ahead is returned.
bool WriteSession::MayTouchFlash() {
    if (!rule_.MayTouchFlash()) return false;
    RecordFlashTouched();
    return true;
}

WriteResult WriteSession::Run() {
    const auto started = std::chrono::steady_clock::now();
    SessionFrontEnd ui(port_, settings_.policy, events_, settings_.terminal, [this] { return rule_.StopRequested(); },
                       [this](int position) {
                           return notes_.BlocksDone(position, static_cast<int>(state_.mainBlocks.size()));
                       });
    Radio radio(*this, ui);

    WriteResult result;
    result.port = port_;
    result.device = devicePath_;
    // A port held by another program ends as a port-open failure without OnWrite running at all.
    const std::string held = HeldByOthersDetail(devicePath_);
    WriteReport report{WriteOutcome::Failed, ResultPortOpenFailed};
    if (!held.empty()) {
        ShowResultMessage(radio.ui, ResultPortOpenFailed);
        result.detail = held;
        events_.Detail(port_, held);
    } else {
        report = OnWrite(radio.updater);
        // A cancel gets a detail only when an interrupt caused it; empty details are not passed to
        // Detail.
        result.detail = report.outcome == WriteOutcome::Completed ? std::string()
                        : report.outcome == WriteOutcome::Abandoned ? notes_.AbandonDetail()
                        : report.outcome == WriteOutcome::Canceled  ? (rule_.Interrupted() ? kCanceledText : "")
                        : report.code == ResultPortOpenFailed       ? OpenFailureDetail(port_, devicePath_)
                                                                    : FailureDetail(radio, report.code);
        if (!result.detail.empty()) events_.Detail(port_, result.detail);
    }
    rule_.Finished();
    FinishRecord(OutcomeOfWrite(report), result.detail);
    result.exitStatus = ExitStatusFor(report);
    result.outcome = OutcomeName(report.outcome);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    events_.Result(result);
    return result;
}

}  // namespace qr5820
