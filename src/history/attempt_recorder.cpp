/*
 * Keeps one attempt's history record up to date as the attempt's observers report. A mutex guards
 * all shared state. The constructor marks the record running. Begin inserts it. The first step
 * after FlashAboutToBeTouched waits until that revision is written. Finish writes the closing
 * state synchronously. Between those points, block and exchange reports change the record in
 * memory and post it to the log's writer at most every 250 ms. The image digest joins the record
 * as soon as it is ready.
 */
#include "history/attempt_recorder.h"

#include "image/signature.h"
#include "platform/process_identity.h"
#include "platform/utc_time.h"
#include "update/radio_texts.h"
#include "update/step_names.h"
#include "update/write_procedures.h"

#include <charconv>

namespace qr5820 {
namespace {

// Often enough that a killed write's record names a recent block; rare enough to cost nothing.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// Parses the leading digits and returns 0 when there are none, so "115200" gives 115200 and "auto"
// gives 0.
uint32_t BaudOf(const std::string& text) {
    uint32_t baud = 0;
    std::from_chars(text.data(), text.data() + text.size(), baud);
    return baud;
}

// Strips surrounding spaces, tabs and line breaks, so "  Done\n" becomes "Done" and a text of only
// whitespace becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

}  // namespace

AttemptRecorder::AttemptRecorder(HistoryLog& log, HistoryRecord record, std::shared_future<std::string> imageSha256)
    : log_(log), record_(std::move(record)), imageSha256_(std::move(imageSha256)) {
    // A caller-supplied id is kept, and a new one is made only when it is empty.
    if (record_.id.empty()) record_.id = NewRecordId();
    record_.startedMs = UtcNowMs();
    record_.endedMs = 0;
    record_.owner = ThisProcess();
    if (record_.host.empty()) record_.host = record_.owner.host;
    record_.outcome = RecordOutcome::Running;
    // Every later write raises the revision by one, starting from 1 here.
    record_.revision = 1;
}

bool AttemptRecorder::Begin(HistoryProblem& problem) {
    HistoryRecord record;
    {
        std::lock_guard lock(mutex_);
        // A wait of zero never blocks, so a digest that is still being computed is left to
        // FlashAboutToBeTouched or Finish.
        if (imageSha256_.valid() && imageSha256_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            TakeImageSha256();
        record = record_;
    }
    // The insert runs outside the lock, so reports from other threads are not held up by the disk.
    return log_.Insert(record, problem);
}

void AttemptRecorder::TakeImageSha256() {
    if (!imageSha256_.valid()) return;
    // get() blocks until the digest is computed. The future is cleared afterwards, so later calls
    // return at once.
    record_.imageSha256 = imageSha256_.get();
    imageSha256_ = {};
}

void AttemptRecorder::OnStep(const std::string& name) {
    int64_t touched = 0;
    {
        std::lock_guard lock(mutex_);
        // The swap takes and clears the pending revision in one step, so only the first step after
        // the go-ahead waits for the disk.
        std::swap(touched, touchRevision_);
    }
    // A failed write has been told by the log; the attempt goes on, its record as it is.
    if (touched) (void)log_.AwaitWritten(record_.id, touched);
    // The lock is taken again only after the wait, because the other threads keep reporting while
    // this one waits.
    std::lock_guard lock(mutex_);
    if (finished_) return;
    step_ = name;
    // Clearing the block means a failure later in this step names the step rather than the last
    // block sent.
    blockTransfer_.clear();
    // A step runs only after the one before it succeeded: finishing follows the verified checksum, and the
    // boot finish a boot transfer that went through.
    if (name == StepName(StepFinishWrite)) {
        // The first character of the image's version gives the firmware type.
        record_.writtenFirmwareType = record_.imageVersion.empty() ? "" : TypeText(record_.imageVersion[0]);
        record_.writtenFirmwareVersion = record_.imageVersion;
    }
    if (name == StepName(StepBootFinish)) record_.writtenBootVersion = record_.imageBootVersion;
}

void AttemptRecorder::OnBlock(const char* transfer, int number, int count) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    // Each transfer adds its count once, at its first block, so a main transfer of 300 blocks and
    // a boot transfer of 20 give 320.
    if (number == 1) record_.blockCount += count;
    blockTransfer_ = transfer;
    blockNumber_ = number;
    blockCount_ = count;
    NoteProgress(std::chrono::steady_clock::now());
}

void AttemptRecorder::OnTransfer(const WireTransfer& transfer) {
    if (transfer.direction != WireDirection::ToRadio) return;
    std::lock_guard lock(mutex_);
    // Only the first bytes sent in an exchange set the speed. The value is cleared at the end of
    // every exchange.
    if (firstSendBaud_ == 0) firstSendBaud_ = BaudOf(transfer.baud);
}

void AttemptRecorder::OnExchange(const ExchangeReport& report) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    const std::span<const uint8_t> record(report.record);
    switch (report.kind) {
        case ExchangeKind::Entry:
            // The exchange ends at the working speed; the loader answered at the speed of its entry command.
            if (report.succeeded) record_.loaderBaud = firstSendBaud_;
            break;
        case ExchangeKind::SpeedChange:
            if (report.succeeded) record_.transferBaud = BaudOf(report.baud);
            break;
        case ExchangeKind::Identity:
            if (!record.empty()) {
                record_.model = ModelText(record);
                record_.identityHex = HexText(record);
            }
            break;
        case ExchangeKind::FirmwareInfo:
            if (!record.empty()) {
                record_.firmwareTypeBefore = TypeText(record[0]);
                record_.firmwareVersionBefore = FirmwareVersionText(record, Version{}.size());
            }
            break;
        case ExchangeKind::BootVersion:
            if (!record.empty()) record_.radioBootVersion = RecordText(record);
            break;
        case ExchangeKind::Erase:
            // An erase counts once it was sent, whether or not it succeeded.
            if (report.answer != Reply::NotSent) ++record_.erases;
            break;
        case ExchangeKind::Block:
            if (report.succeeded) {
                ++record_.blocksSent;
                // lastBlock follows only the main transfer; boot blocks count in blocksSent alone.
                if (blockTransfer_ == "main") record_.lastBlock = blockNumber_;
            }
            break;
        default:
            break;
    }
    // The loader search tries speed after speed; anything else asked again after a bad answer is a retry.
    const int kind = static_cast<int>(report.kind);
    // For example, a Block exchange that fails and is followed by another Block exchange adds one
    // retry. Entry exchanges never count, since the search tries each speed in turn.
    if (report.kind != ExchangeKind::Entry && lastFailed_[kind]) ++record_.retries;
    lastFailed_[kind] = !report.succeeded;
    firstSendBaud_ = 0;
    NoteProgress(std::chrono::steady_clock::now());
}

void AttemptRecorder::OnBox(const std::string& text, BoxButtons buttons, BoxAnswer answer) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    // A question answered OK is not recorded; only a Cancel answer keeps the question's text.
    if (buttons == BoxButtons::OkCancel) {
        if (answer == BoxAnswer::Cancel) record_.cancelQuestion = Trimmed(text);
    } else {
        record_.message = Trimmed(text);
    }
}

void AttemptRecorder::FlashAboutToBeTouched() {
    std::lock_guard lock(mutex_);
    // This can block until the digest is ready, so the record that goes out here includes it.
    TakeImageSha256();
    record_.flashTouched = true;
    touchRevision_ = ++record_.revision;
    // Resetting the post time keeps the next progress post a full interval away from this write.
    lastPosted_ = std::chrono::steady_clock::now();
    log_.UpdateLater(record_);
}

bool AttemptRecorder::Finish(RecordOutcome outcome, const std::string& detail, HistoryProblem& problem) {
    HistoryRecord record;
    {
        std::lock_guard lock(mutex_);
        // Setting finished_ first makes every later report return without changing the record.
        finished_ = true;
        TakeImageSha256();
        record_.outcome = outcome;
        record_.endedMs = UtcNowMs();
        if (record_.message.empty()) record_.message = detail;
        if (outcome != RecordOutcome::Completed)
            record_.failedStep = blockTransfer_.empty() ? step_ : BlockPlaceText(blockTransfer_, blockNumber_, blockCount_);
        if (outcome == RecordOutcome::Refused && record_.refusalReason.empty()) record_.refusalReason = record_.message;
        ++record_.revision;
        record = record_;
    }
    // Unlike the progress posts, this update is written before the call returns.
    return log_.Update(record, problem);
}

HistoryRecord AttemptRecorder::Snapshot() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void AttemptRecorder::NoteProgress(std::chrono::steady_clock::time_point now) {
    // lastPosted_ starts at the clock's epoch, so the first report always posts. After that,
    // reports at 100 ms and 200 ms after a post are skipped, and one at 260 ms posts.
    if (now - lastPosted_ < kProgressInterval) return;
    lastPosted_ = now;
    ++record_.revision;
    log_.UpdateLater(record_);
}

RecordOutcome OutcomeOfWrite(const WriteReport& report) {
    switch (report.outcome) {
        case WriteOutcome::Completed: return RecordOutcome::Completed;
        case WriteOutcome::Canceled: return RecordOutcome::Canceled;
        case WriteOutcome::Abandoned: return RecordOutcome::Abandoned;
        case WriteOutcome::Failed: break;
    }
    // A failed write is a refusal only for the wrong-model result; any other failure stays Failed.
    return report.code == ResultWrongModel ? RecordOutcome::Refused : RecordOutcome::Failed;
}

RecordOutcome OutcomeOfSurvey(SurveyOutcome outcome) {
    switch (outcome) {
        case SurveyOutcome::Read: return RecordOutcome::Completed;
        case SurveyOutcome::Canceled: return RecordOutcome::Canceled;
        case SurveyOutcome::Failed: break;
    }
    return RecordOutcome::Failed;
}

}  // namespace qr5820
