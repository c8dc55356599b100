#include "update/write_procedures.h"

#include "protocol/primitives.h"
#include "protocol/protocol_constants.h"
#include "update/block_frame.h"
#include "update/updater.h"
#include "update/worker.h"

#include <string>

namespace qr5820 {
namespace {

constexpr unsigned kEraseSleepMs = 100;
constexpr unsigned kBlockSleepMs = 2;
constexpr unsigned kBootSpeedDelayMs = 25;
constexpr uint8_t kBootSpeedFast = 4;  // 115200
constexpr uint8_t kBootSpeedSlow = 1;  // 19200

// The checked range, as the radio expects it on the wire.
constexpr uint8_t kMainFirstAddress[4] = {0x08, 0x00, 0x80, 0x00};
constexpr uint8_t kMainLastAddress[4] = {0x08, 0x0F, 0xFF, 0xEF};

constexpr uint8_t kBootPrepare[2] = {kCmdBootStage, '0'};
constexpr uint8_t kBootFinish[2] = {kCmdBootStage, '1'};

bool SendErase(LoaderLink& link, int sector) {
    const auto command = EraseCommand(sector);
    return link.WriteBlock(command.data(), static_cast<uint16_t>(command.size())) && WaitAckLong(link);
}

// An erase step of a write procedure, named for the observer ("erase sector 03").
bool EraseSector(Updater& updater, int sector) {
    const auto command = EraseCommand(sector);
    updater.NoteStep("erase sector " + std::string(command.begin() + 1, command.end()));
    return SendErase(updater.link, sector);
}

bool SendAndWaitAckLong(LoaderLink& link, const uint8_t (&command)[2]) {
    return link.WriteBlock(command, 2) && WaitAckLong(link);
}

int BlockCount(const BlockList& blocks) { return static_cast<int>(blocks.size()); }

// One block frame and its acknowledgement.
bool SendBlock(LoaderLink& link, const ImageBlock& block) {
    const BlockFrame frame = BuildBlockFrame(block);
    uint8_t answer = 0;
    return link.WriteBlock(frame.bytes.data(), frame.size) && link.Read(&answer, 1) && answer == kAck;
}

// The radio switches on the command; the PC follows and confirms at the new speed.
bool SetBootSpeed(LoaderLink& link, uint8_t speedCode) {
    if (!link.WriteByte(kCmdBootSpeed) || !link.WriteByte(speedCode)) return false;
    link.Delay(kBootSpeedDelayMs);
    link.SetSpeed(speedCode);
    uint8_t answer = 0;
    return link.WriteByte(kAck) && link.Read(&answer, 1) && answer == kAck;
}

// How the two transfers differ: which blocks go out, and the pause after each acknowledgement.
struct TransferRules {
    const char* name;
    bool (*sends)(const ImageBlock& block);
    unsigned sleepAfterAckMs;
};

constexpr TransferRules kMainTransfer = {"main", [](const ImageBlock& b) { return b.length != 0; }, kBlockSleepMs};
constexpr TransferRules kBootTransfer = {
    "boot", [](const ImageBlock& b) { return b.length >= 1 && b.length <= ImageBlock::kCapacity; }, 0};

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
        if (sends && !SendBlock(link, block)) return false;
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
    return RunSteps(kWriteMainSteps, updater, code, false);
}

bool WriteMainAndBoot(Updater& updater, ResultCode& code) {
    updater.ui.SetProgressRange(BlockCount(updater.state.bootBlocks) + BlockCount(updater.state.mainBlocks));
    return RunSteps(kWriteMainAndBootSteps, updater, code, false);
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
        if (!EraseSector(updater, sector)) return false;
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
    LoaderLink& link = updater.link;
    const uint16_t sum = updater.state.mainChecksum;
    const uint8_t checksum[2] = {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum & 0xFF)};
    if (link.WriteByte(kCmdVerifyChecksum) && link.WriteBlock(kMainFirstAddress, 4) &&
        link.WriteBlock(kMainLastAddress, 4) && link.WriteBlock(checksum, 2) && WaitAckLong(link))
        return true;
    code = ResultVerifyFailed;
    return false;
}

bool StepFinishWrite(Updater& updater, ResultCode& code) { return FinishWrite(updater.link, &code) == 1; }

bool StepSendEnd(Updater& updater, ResultCode& code) { return SendEnd(updater.link, &code) == 1; }

bool StepClosePort(Updater& updater, ResultCode& code) { return LinkClose(updater.link, &code) == 1; }

bool StepBootPrepare(Updater& updater, ResultCode&) { return SendAndWaitAckLong(updater.link, kBootPrepare); }

bool StepEraseBoot(Updater& updater, ResultCode& code) {
    if (updater.StopRequested()) {
        code = ResultAbandoned;
        return false;
    }
    return EraseSector(updater, kBootSector);
}

void BootBlockWorker(WorkerTask& task) {
    const uint8_t bootSpeedCode = task.updater->state.fastBootTransfer == 1 ? kBootSpeedFast : kBootSpeedSlow;
    EndWorker(task, SetBootSpeed(task.updater->link, bootSpeedCode) && TransferBlocks(task, task.bootBlocks, kBootTransfer));
}

bool StepWriteBootBlocks(Updater& updater, ResultCode& code) {
    WorkerTask task;
    task.bootBlocks = updater.state.bootBlocks;
    task.progressBase = updater.state.progressPosition;
    RunWorker(updater, BootBlockWorker, task);
    if (task.stopped) code = ResultAbandoned;
    return task.success == 1;
}

bool StepBootFinish(Updater& updater, ResultCode&) { return SendAndWaitAckLong(updater.link, kBootFinish); }

bool EraseSector11(Updater& updater, ResultCode&) {
    updater.link.LinkClock().SleepMs(kEraseSleepMs);
    // A recovery after the failed step, not a step of its own: the failure keeps its name.
    return SendErase(updater.link, 11);
}

}  // namespace qr5820
