#include "cli/write/write_session.h"

#include "cli/common/exit_status.h"
#include "cli/common/port_arguments.h"
#include "cli/common/port_messages.h"
#include "protocol/loader_link.h"
#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/step_names.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <chrono>

namespace qr5820 {
namespace {

constexpr const char* kCancelledText = "Cancelled before the radio's flash was touched.";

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
                           TraceFile* trace)
    : settings_(std::move(settings)),
      devicePath_(PortArgumentPath(settings_.port)),
      state_(prepared),
      events_(events) {
    if (trace) trace_ = std::make_unique<ProtocolTrace>(*trace, settings_.port);
}

WriteResult WriteSession::Run() {
    const auto started = std::chrono::steady_clock::now();
    SessionFrontEnd ui(settings_.port, settings_.policy, events_, settings_.terminal,
                       [this] { return rule_.StopRequested(); }, [this](int position) {
                           return notes_.BlocksDone(position, static_cast<int>(state_.mainBlocks.size()));
                       });
    LoaderLink link;
    SetPortArgument(link, settings_.port);
    link.SetFirstTrialBaud(settings_.entryBaud);
    link.SetTracer(this);
    Updater updater(state_, link, ui);
    updater.observer = this;

    WriteResult result;
    result.port = settings_.port;
    const std::string held = HeldByOthersDetail(devicePath_);
    WriteReport report{WriteOutcome::Failed, ResultPortOpenFailed};
    if (!held.empty()) {
        ShowResultMessage(ui, ResultPortOpenFailed);
        result.detail = held;
        events_.Detail(settings_.port, held);
    } else {
        report = OnWrite(updater);
        result.detail = report.outcome == WriteOutcome::Completed ? std::string()
                        : report.outcome == WriteOutcome::Abandoned ? notes_.AbandonDetail()
                        : report.outcome == WriteOutcome::Canceled  ? (rule_.Interrupted() ? kCancelledText : "")
                        : report.code == ResultPortOpenFailed       ? OpenFailureDetail(settings_.port, devicePath_)
                                                                    : notes_.FailureDetail(report.code);
        if (!result.detail.empty()) events_.Detail(settings_.port, result.detail);
    }
    rule_.Finished();
    result.exitStatus = ExitStatusFor(report);
    result.outcome = OutcomeName(report.outcome);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    events_.Result(result);
    return result;
}

void WriteSession::OnStep(const std::string& name) {
    notes_.OnStep(name);
    // The port has opened; the search at the trial speeds shows nothing else for up to about 20 s.
    if (name == StepName(StepEnterLoader))
        events_.Notice(settings_.port,
                       "Writing through " + devicePath_ + "; finding the radio's loader can take up to 20 s.");
    events_.Step(settings_.port, name);
}

void WriteSession::OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) {
    if (trace_) trace_->OnSent(port, bytes, count, keyed);
}

void WriteSession::OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) {
    notes_.OnReceived(bytes, count, wanted);
    if (trace_) trace_->OnReceived(port, bytes, count, wanted);
}

}  // namespace qr5820
