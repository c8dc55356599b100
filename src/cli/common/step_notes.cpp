#include "cli/common/step_notes.h"

#include "update/step_names.h"

namespace qr5820 {
namespace {

constexpr const char* kNakText = "the radio answered NAK";

}  // namespace

void StepNotes::OnStep(const std::string& name) {
    std::lock_guard lock(mutex_);
    step_ = name;
    blockTransfer_.clear();
    problem_.clear();
    flash_.OnStep(name);
}

void StepNotes::OnBlock(const char* transfer, int number, int count) {
    std::lock_guard lock(mutex_);
    blockTransfer_ = transfer;
    blockNumber_ = number;
    blockCount_ = count;
    problem_.clear();
}

void StepNotes::OnReply(Reply reply) {
    std::lock_guard lock(mutex_);
    // The recovery after a failed step may be answered; the step's own bad answer is what counts.
    switch (reply) {
        case Reply::None: problem_ = "no answer"; break;
        case Reply::Cut: problem_ = "an answer cut short"; break;
        case Reply::Nak: problem_ = kNakText; break;
        case Reply::Unexpected: problem_ = "an unexpected answer"; break;
        case Reply::Ack:
        case Reply::Syn:
        case Reply::Data:
        case Reply::NotSent: break;
    }
}

std::string StepNotes::BlockName() const { return BlockPlaceText(blockTransfer_, blockNumber_, blockCount_); }

std::string StepNotes::FailureDetail(ResultCode code, const std::string& goneDevice) const {
    std::lock_guard lock(mutex_);
    const std::string where = blockTransfer_.empty() ? step_ : BlockName();
    std::string why = goneDevice.empty() ? problem_ : "the device went away: " + goneDevice + " was disconnected";
    // A NAK to the checksum is the radio's verdict on its flash, not a fault of the line.
    if (code == ResultVerifyFailed && problem_ == kNakText)
        why = "the radio refused the checksum: its flash does not add up to the firmware's checksum "
              "(not a connection fault)";
    return "Failed at: " + where + (why.empty() ? "" : " (" + why + ")") + ". " + flash_.HeldText();
}

std::string StepNotes::AbandonDetail() const {
    std::lock_guard lock(mutex_);
    const std::string last = blockTransfer_.empty() ? "during the " + step_ + ", before any block was written"
                                                    : "after " + BlockName() + " (the last acknowledged)";
    return "Abandoned " + last + ". " + flash_.HeldText();
}

int StepNotes::BlocksDone(int position, int mainBlocks) const {
    std::lock_guard lock(mutex_);
    // A transfer's position is handled before its next block goes out, so the block in flight is the one
    // just acknowledged; the boot blocks come after all the main blocks.
    if (blockTransfer_.empty() || position < 0) return position;
    return (blockTransfer_ == "boot" ? mainBlocks : 0) + blockNumber_;
}

}  // namespace qr5820
