#pragma once
// Where one radio's Write (or reading) stands, as a person is told it after an error: the step that runs,
// the block in flight, and the last answer of that step that was no acknowledgement. Fed by the Write's
// observer and by what the exchanges say of each answer, from any thread.

#include "cli/common/flash_progress.h"
#include "protocol/exchange_observer.h"
#include "protocol/result_code.h"

#include <mutex>
#include <string>

namespace qr5820 {

class StepNotes {
public:
    void OnStep(const std::string& name);
    void OnBlock(const char* transfer, int number, int count);
    // An answer from the radio, as the exchange that read it judged it.
    void OnReply(Reply reply);

    // "Failed at: block 6 of 7936 (the radio answered NAK). " and what the radio holds. goneDevice: the
    // device's path when it went away during the step (then that is the cause, not the answer).
    std::string FailureDetail(ResultCode code, const std::string& goneDevice = {}) const;
    // "Abandoned after block N of M (the last acknowledged). " and what the radio holds.
    std::string AbandonDetail() const;
    // A progress position as people count it: the blocks acknowledged so far (a transfer reports the blocks
    // before the one just acknowledged, and all of them at its end). mainBlocks: the main transfer's count.
    int BlocksDone(int position, int mainBlocks) const;

private:
    std::string BlockName() const;

    mutable std::mutex mutex_;  // the notes come from the Write's thread and its workers
    std::string step_;
    std::string blockTransfer_;
    int blockNumber_ = 0;
    int blockCount_ = 0;
    std::string problem_;  // the last answer of the current step that was no ACK, as words; empty: none
    FlashProgress flash_;
};

}  // namespace qr5820
