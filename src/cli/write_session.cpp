/*
 * Runs one command-line Write on a port by building a front end, a loader link on that port and an
 * Updater over its own copy of the prepared state, then calling OnWrite. The session is both the
 * updater's observer and the link's tracer, so it learns each step, each block and each bad
 * answer, and keeps them under a mutex. After the Write, these let the detail text name where the
 * Write stopped and why. Run skips the Write when other programs hold the device, and in every
 * case ends by handing a WriteResult to the events.
 */
#include "cli/write_session.h"

#include "cli/exit_status.h"
#include "cli/port_arguments.h"
#include "cli/port_messages.h"
#include "platform/port_status.h"
#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"
#include "update/messages.h"
#include "update/prewrite_steps.h"
#include "update/step_names.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <chrono>

namespace qr5820 {
namespace {

constexpr const char* kCancelledText = "Cancelled before the radio's flash was touched.";
constexpr const char* kNakText = "the radio answered NAK";

// The return after the switch covers a value outside the enumeration, which is reported as failed.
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
    // Without a trace file trace_ stays null, and OnSent and OnReceived then only classify
    // answers.
    if (trace) trace_ = std::make_unique<ProtocolTrace>(*trace, settings_.port);
}

WriteResult WriteSession::Run() {
    const auto started = std::chrono::steady_clock::now();
    // The front end asks rule_ whether to stop, and sends each bar position through BlocksDone so
    // that the bar counts blocks across both transfers.
    SessionFrontEnd ui(settings_.port, settings_.policy, events_, settings_.terminal,
                       [this] { return rule_.StopRequested(); }, [this](int position) { return BlocksDone(position); });
    LoaderLink link;
    // A port argument that is a number picks an entry of the port table; anything else is opened
    // as a device path.
    if (IsPortNumber(settings_.port)) link.SetPortNumber(std::stoi(settings_.port));
    else link.SetPortPath(settings_.port);
    link.SetFirstTrialBaud(settings_.entryBaud);
    link.SetTracer(this);
    Updater updater(state_, link, ui);
    updater.observer = this;

    const std::string& path = devicePath_;
    WriteResult result;
    result.port = settings_.port;
    // Privileged programs pass the kernel's exclusive mode; two programs must still never share a radio.
    const auto holders = path.empty() ? std::vector<PortHolder>{} : PortHolders(path);
    // Starts as a port-open failure, so that when holders are found the exit status and outcome
    // say so without the Write running.
    WriteReport report{WriteOutcome::Failed, ResultPortOpenFailed};
    if (!holders.empty()) {
        ShowResultMessage(ui, ResultPortOpenFailed);
        events_.Detail(settings_.port, "Cannot open " + path + ": " + InUseText(holders));
    } else {
        report = OnWrite(updater);
        // Completed gives no detail, and Abandoned names the last acknowledged block. Canceled
        // gives text only when rule_ was interrupted, and every other outcome goes to
        // FailureDetail.
        result.detail = report.outcome == WriteOutcome::Completed ? std::string()
                        : report.outcome == WriteOutcome::Abandoned ? AbandonDetail()
                        : report.outcome == WriteOutcome::Canceled  ? (rule_.Interrupted() ? kCancelledText : "")
                                                                    : FailureDetail(report.code);
        if (!result.detail.empty()) events_.Detail(settings_.port, result.detail);
    }
    rule_.Finished();
    // Holders found before the Write replace any detail with the in-use text, matching what was
    // shown.
    if (!holders.empty()) result.detail = "Cannot open " + path + ": " + InUseText(holders);
    result.exitStatus = ExitStatusFor(report);
    result.outcome = OutcomeName(report.outcome);
    // Counts from the start of Run, so the holder search is included.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    events_.Result(result);
    return result;
}

// Clearing the block and the problem keeps the previous step's details off a new step's failure.
void WriteSession::OnStep(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        step_ = name;
        blockTransfer_.clear();
        problem_.clear();
        flash_.OnStep(name);
    }
    // The port has opened; the search at the trial speeds shows nothing else for up to about 20 s.
    if (name == StepName(StepEnterLoader))
        events_.Notice(settings_.port,
                       "Writing through " + devicePath_ + "; finding the radio's loader can take up to 20 s.");
    events_.Step(settings_.port, name);
}

// For example, with 100 main blocks and the boot transfer at block 3, the result is 103. A
// negative position, which empties the bar, and any position before a block transfer pass
// unchanged.
int WriteSession::BlocksDone(int position) const {
    std::lock_guard lock(mutex_);
    // A transfer's position is handled before its next block goes out, so the block in flight is the one
    // just acknowledged; the boot blocks come after all the main blocks.
    if (blockTransfer_.empty() || position < 0) return position;
    return (blockTransfer_ == "boot" ? static_cast<int>(state_.mainBlocks.size()) : 0) + blockNumber_;
}

void WriteSession::OnBlock(const char* transfer, int number, int count) {
    std::lock_guard lock(mutex_);
    blockTransfer_ = transfer;
    blockNumber_ = number;
    blockCount_ = count;
    // A bad answer seen before this block began must not be charged to it.
    problem_.clear();
}

void WriteSession::OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) {
    if (trace_) trace_->OnSent(port, bytes, count, keyed);
}

// Only a short answer or a wrong one-byte answer sets problem_. A full answer longer than one byte
// leaves the earlier problem standing.
void WriteSession::OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) {
    {
        std::lock_guard lock(mutex_);
        // The recovery after a failed step may be answered; the step's own bad answer is what counts.
        if (count < wanted) problem_ = count == 0 ? "no answer" : "an answer cut short";
        else if (wanted == 1 && bytes[0] == kNak) problem_ = kNakText;
        else if (wanted == 1 && bytes[0] != kAck) problem_ = "an unexpected answer";
    }
    if (trace_) trace_->OnReceived(port, bytes, count, wanted);
}

// For example: "Failed at: block 12 of 40 (no answer). " followed by the held-flash text.
std::string WriteSession::FailureDetail(ResultCode code) const {
    if (code == ResultPortOpenFailed) return OpenFailureDetail();
    std::lock_guard lock(mutex_);
    std::string where = step_;
    if (!blockTransfer_.empty())
        where = std::string(blockTransfer_ == "boot" ? "boot block " : "block ") + std::to_string(blockNumber_) +
                " of " + std::to_string(blockCount_);
    std::string why = problem_;
    // A NAK to the checksum is the radio's verdict on its flash, not a fault of the line.
    if (code == ResultVerifyFailed && problem_ == kNakText)
        why = "the radio refused the checksum: its flash does not add up to the firmware's checksum "
              "(not a connection fault)";
    return "Failed at: " + where + (why.empty() ? "" : " (" + why + ")") + ". " + flash_.HeldText();
}

std::string WriteSession::AbandonDetail() const {
    std::lock_guard lock(mutex_);
    const std::string last =
        blockTransfer_.empty()
            ? "during the " + step_ + ", before any block was written"
            : "after " + std::string(blockTransfer_ == "boot" ? "boot block " : "block ") +
                  std::to_string(blockNumber_) + " of " + std::to_string(blockCount_) + " (the last acknowledged)";
    return "Abandoned " + last + ". " + flash_.HeldText();
}

std::string WriteSession::OpenFailureDetail() const {
    // An empty device path means the port number has no device in the port table.
    if (devicePath_.empty()) return "Port " + settings_.port + " is not in the port table (see `qr5820 ports`).";
    return "Cannot open " + devicePath_ + ": " + OpenFailureText(devicePath_);
}

}  // namespace qr5820
