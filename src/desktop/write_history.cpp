#include "desktop/write_history.h"

#include "history/attempt_facts.h"
#include "history/history_sharing.h"

#include <cstdio>

namespace qr5820::desktop {
namespace {

constexpr const char* kProgram = "qr5820-updater";

constexpr const char* kWithoutRecord = "; the Write goes on without a record";

void TellHistoryProblem(const std::string& text, const char* consequence = "") {
    std::fprintf(stderr, "%s: %s%s\n", kProgram, text.c_str(), consequence);
}

// Who writes, on which port, with which firmware; the image's digest follows off the Write's path.
HistoryRecord DescribeWrite(const Updater& updater) {
    HistoryRecord record;
    record.kind = RecordKind::Write;
    DescribeAttemptRunner(record, AttemptRunner{kProgram, QR5820_VERSION, "desktop", "", ""});
    // The port as the list names it: its number.
    DescribeAttemptPort(record, std::to_string(updater.link.PortNumber()), updater.link.DevicePath());
    const UpdaterState& state = updater.state;
    DescribeAttemptImage(record, state, state.useUserFile != 0 ? state.userFilePath : "embedded", "");
    return record;
}

}  // namespace

HistoryLog* WriteHistory::Log() {
    if (log_) return log_.get();
    if (path_.empty()) {
        TellHistoryProblem("cannot find a place for the history file: the system names no home folder "
                           "(QR5820_HISTORY chooses one)",
                           kWithoutRecord);
        return nullptr;
    }
    HistoryProblem problem;
    log_ = HistoryLog::Open(path_, problem);
    if (!log_) {
        TellHistoryProblem(HistoryProblemText(problem), kWithoutRecord);
        return nullptr;
    }
    log_->SetProblemSink([](const std::string& text) { TellHistoryProblem(text); });
    // The bench's shared server, as QR5820_HISTORY_SERVER or the config file name it; the records stay in the
    // file meanwhile, so a server that cannot be used costs the Write nothing.
    std::string error;
    if (!ShareHistory(*log_, "", [](const std::string& text) { TellHistoryProblem(text); }, error))
        TellHistoryProblem(error, "; the records stay on this machine");
    return log_.get();
}

RecordedWrite::RecordedWrite(WriteHistory& history, Updater& updater, RecordingFrontEnd& ui,
                             std::span<const uint8_t> embeddedFirmware)
    : updater_(updater), ui_(ui) {
    HistoryLog* log = history.Log();
    if (!log) return;
    const UpdaterState& state = updater.state;
    recorder_ = std::make_unique<AttemptRecorder>(
        *log, DescribeWrite(updater),
        ImageSha256Later(state.useUserFile != 0 ? state.userFilePath : std::string(), embeddedFirmware));
    HistoryProblem problem;
    if (!recorder_->Begin(problem)) {
        TellHistoryProblem(HistoryProblemText(problem), kWithoutRecord);
        recorder_.reset();
        return;
    }
    updater_.link.SetObserver(this);
    updater_.observer = this;
    ui_.SetRecorder(recorder_.get());
}

RecordedWrite::~RecordedWrite() {
    if (!recorder_) return;
    updater_.link.SetObserver(nullptr);
    updater_.observer = nullptr;
    ui_.SetRecorder(nullptr);
}

void RecordedWrite::Finish(const WriteReport& report) {
    HistoryProblem problem;
    // The boxes said why a Write did not complete; the record took them as they were shown.
    if (recorder_ && !recorder_->Finish(OutcomeOfWrite(report), "", problem))
        TellHistoryProblem(HistoryProblemText(problem));
}

void RecordedWrite::OnStep(const std::string& name) { recorder_->OnStep(name); }

void RecordedWrite::OnBlock(const char* transfer, int number, int count) {
    recorder_->OnBlock(transfer, number, count);
}

bool RecordedWrite::MayTouchFlash() {
    recorder_->FlashAboutToBeTouched();
    return true;
}

void RecordedWrite::OnTransfer(const WireTransfer& transfer) { recorder_->OnTransfer(transfer); }

void RecordedWrite::OnExchange(const ExchangeReport& report) { recorder_->OnExchange(report); }

}  // namespace qr5820::desktop
