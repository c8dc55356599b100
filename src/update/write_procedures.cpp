#include "update/write_procedures.h"

#include "protocol/primitives.h"
#include "protocol/protocol_constants.h"
#include "update/block_frame.h"
#include "update/updater.h"
#include "update/worker.h"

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

bool EraseSector(LoaderLink& link, int sector) {
    const auto command = EraseCommand(sector);
    return link.WriteBlock(command.data(), static_cast<uint16_t>(command.size())) && WaitAckLong(link);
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
    bool (*sends)(const ImageBlock& block);
    unsigned sleepAfterAckMs;
};

constexpr TransferRules kMainTransfer = {[](const ImageBlock& b) { return b.length != 0; }, kBlockSleepMs};
constexpr TransferRules kBootTransfer = {
    [](const ImageBlock& b) { return b.length >= 1 && b.length <= ImageBlock::kCapacity; }, 0};

// Sends the blocks in order, reporting position base + i after block i and base + count at the end.
// Stops at the first block that is not acknowledged.
bool TransferBlocks(WorkerTask& task, const BlockList& blocks, const TransferRules& rules) {
    LoaderLink& link = task.updater->link;
    const int count = BlockCount(blocks);
    for (int i = 0; i < count; ++i) {
        const ImageBlock& block = blocks[static_cast<size_t>(i)];
        if (rules.sends(block)) {
            if (!SendBlock(link, block)) return false;
            if (rules.sleepAfterAckMs) link.LinkClock().SleepMs(rules.sleepAfterAckMs);
        }
        ReportProgress(task, task.progressBase + i);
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

bool StepEraseMain(Updater& updater, ResultCode&) {
    for (int sector : kMainSectorEraseOrder) {
        updater.link.LinkClock().SleepMs(kEraseSleepMs);
        if (!EraseSector(updater.link, sector)) return false;
    }
    return true;
}

void MainBlockWorker(WorkerTask& task) {
    const bool sent = TransferBlocks(task, task.mainBlocks, kMainTransfer);
    if (sent) task.progressBase += BlockCount(task.mainBlocks);
    EndWorker(task, sent);
}

bool StepWriteMainBlocks(Updater& updater, ResultCode&) {
    WorkerTask task;
    task.mainBlocks = updater.state.mainBlocks;
    task.progressBase = updater.state.progressPosition;
    RunWorker(updater, MainBlockWorker, task);
    updater.state.progressPosition = task.progressBase;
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

bool StepEraseBoot(Updater& updater, ResultCode&) { return EraseSector(updater.link, kBootSector); }

void BootBlockWorker(WorkerTask& task) {
    const uint8_t bootSpeedCode = task.updater->state.fastBootTransfer == 1 ? kBootSpeedFast : kBootSpeedSlow;
    EndWorker(task, SetBootSpeed(task.updater->link, bootSpeedCode) && TransferBlocks(task, task.bootBlocks, kBootTransfer));
}

bool StepWriteBootBlocks(Updater& updater, ResultCode&) {
    WorkerTask task;
    task.bootBlocks = updater.state.bootBlocks;
    task.progressBase = updater.state.progressPosition;
    RunWorker(updater, BootBlockWorker, task);
    return task.success == 1;
}

bool StepBootFinish(Updater& updater, ResultCode&) { return SendAndWaitAckLong(updater.link, kBootFinish); }

bool EraseSector11(Updater& updater, ResultCode&) {
    updater.link.LinkClock().SleepMs(kEraseSleepMs);
    return EraseSector(updater.link, 11);
}

}  // namespace qr5820
