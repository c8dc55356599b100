#include "update/write_procedures.h"

#include "protocol/block_frame.h"
#include "protocol/flash_exchanges.h"
#include "protocol/primitives.h"
#include "update/step_names.h"
#include "update/updater.h"
#include "update/worker.h"

#include <string>

namespace qr5820 {
namespace {

constexpr unsigned kEraseSleepMs = 100;
constexpr unsigned kBlockSleepMs = 2;
static_assert(ImageBlock::kCapacity == kBlockDataCapacity, "an image block fills one block frame");

// An erase step of a write procedure, named for the observer ("erase sector 03").
bool EraseSectorStep(Updater& updater, int sector) {
    updater.NoteStep(EraseStepName(sector));
    return EraseSector(updater.link, sector);
}

int BlockCount(const BlockList& blocks) { return static_cast<int>(blocks.size()); }

// How the two transfers differ: which blocks go out, and the pause after each acknowledgement.
struct TransferRules {
    const char* name;
    BlockTransfer transfer;
    bool (*sends)(const ImageBlock& block);
    unsigned sleepAfterAckMs;
};

constexpr TransferRules kMainTransfer = {"main", BlockTransfer::Main, [](const ImageBlock& b) { return b.length != 0; },
                                         kBlockSleepMs};
constexpr TransferRules kBootTransfer = {
    "boot", BlockTransfer::Boot, [](const ImageBlock& b) { return b.length >= 1 && b.length <= ImageBlock::kCapacity; },
    0};

// Sends the blocks in order, reporting position base + i after block i and base + count at the end.
// Stops at the first block that is not acknowledged, and before any block once a stop is requested.
bool TransferBlocks(WorkerTask& task, const BlockList& blocks, const TransferRules& rules) {
    Updater& updater = *task.updater;
    LoaderLink& link = updater.link;
    ReadPriorityHold priority(link);  // one raise for the transfer, not one per acknowledgement
    const int count = BlockCount(blocks);
    for (int i = 0; i < count; ++i) {
        const ImageBlock& block = blocks[static_cast<size_t>(i)];
        if (updater.StopRequested()) {
            task.stopped = 1;
            return false;
        }
        if (updater.observer) updater.observer->OnBlock(rules.name, i + 1, count);
        const bool sends = rules.sends(block);
        if (sends && !SendBlock(link, block.address, std::span(block.data).first(block.length),
                                {rules.transfer, i + 1}))
            return false;
        // The front end shows the block while the radio has its pause; the next block waits for both.
        const uint64_t shown = PostProgress(task, task.progressBase + i);
        if (sends && rules.sleepAfterAckMs) link.LinkClock().SleepMs(rules.sleepAfterAckMs);
        AwaitProgress(task, shown);
    }
    ReportProgress(task, task.progressBase + count);
    return true;
}

void EndWorker(WorkerTask& task, bool success) {
    if (!success) task.success = 0;
    FinishWorker(task);
}

}  // namespace

bool WriteMain(Updater& updater, ResultCode& code) {
    updater.ui.SetProgressRange(BlockCount(updater.state.mainBlocks));
    return RunSteps(kWriteMainSteps, updater, code, OnCancel::GoOn);
}

bool WriteMainAndBoot(Updater& updater, ResultCode& code) {
    updater.ui.SetProgressRange(BlockCount(updater.state.bootBlocks) + BlockCount(updater.state.mainBlocks));
    return RunSteps(kWriteMainAndBootSteps, updater, code, OnCancel::GoOn);
}

bool StepEraseMain(Updater& updater, ResultCode& code) {
    if (!updater.BeginFlashWrite()) {
        code = ResultCanceled;
        return false;
    }
    for (int sector : kMainSectorEraseOrder) {
        if (updater.StopRequested()) {
            code = ResultAbandoned;
            return false;
        }
        updater.link.LinkClock().SleepMs(kEraseSleepMs);
        if (!EraseSectorStep(updater, sector)) return false;
    }
    return true;
}

void MainBlockWorker(WorkerTask& task) {
    const bool sent = TransferBlocks(task, task.mainBlocks, kMainTransfer);
    if (sent) task.progressBase += BlockCount(task.mainBlocks);
    EndWorker(task, sent);
}

bool StepWriteMainBlocks(Updater& updater, ResultCode& code) {
    WorkerTask task;
    task.mainBlocks = updater.state.mainBlocks;
    task.progressBase = updater.state.progressPosition;
    RunWorker(updater, MainBlockWorker, task);
    updater.state.progressPosition = task.progressBase;
    if (task.stopped) code = ResultAbandoned;
    return task.success == 1;
}

bool StepVerifyChecksum(Updater& updater, ResultCode& code) {
    if (VerifyChecksum(updater.link, updater.state.mainChecksum)) return true;
    code = ResultVerifyFailed;
    return false;
}

bool StepFinishWrite(Updater& updater, ResultCode& code) { return FinishWrite(updater.link, &code) == 1; }

bool StepSendEnd(Updater& updater, ResultCode& code) { return SendEnd(updater.link, &code) == 1; }

bool StepClosePort(Updater& updater, ResultCode& code) { return LinkClose(updater.link, &code) == 1; }

bool StepBootPrepare(Updater& updater, ResultCode&) { return EnterBootStage(updater.link, BootStage::Prepare); }

bool StepEraseBoot(Updater& updater, ResultCode& code) {
    if (updater.StopRequested()) {
        code = ResultAbandoned;
        return false;
    }
    return EraseSectorStep(updater, kBootSector);
}

void BootBlockWorker(WorkerTask& task) {
    const uint8_t bootSpeedCode = task.updater->state.fastBootTransfer == 1 ? kBootSpeedFast : kBootSpeedSlow;
    EndWorker(task,
              ChangeBootSpeed(task.updater->link, bootSpeedCode) && TransferBlocks(task, task.bootBlocks, kBootTransfer));
}

bool StepWriteBootBlocks(Updater& updater, ResultCode& code) {
    WorkerTask task;
    task.bootBlocks = updater.state.bootBlocks;
    task.progressBase = updater.state.progressPosition;
    RunWorker(updater, BootBlockWorker, task);
    if (task.stopped) code = ResultAbandoned;
    return task.success == 1;
}

bool StepBootFinish(Updater& updater, ResultCode&) { return EnterBootStage(updater.link, BootStage::Finish); }

bool EraseSector11(Updater& updater, ResultCode&) {
    updater.link.LinkClock().SleepMs(kEraseSleepMs);
    // A recovery after the failed step, not a step of its own: the failure keeps its name.
    return EraseSector(updater.link, 11);
}

}  // namespace qr5820
