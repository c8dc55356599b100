#pragma once
// The two write procedures, their steps, the transfer workers and the recovery erase.

#include "update/step.h"

#include <array>

namespace qr5820 {

struct WorkerTask;

bool WriteMain(Updater& updater, ResultCode& code);
bool WriteMainAndBoot(Updater& updater, ResultCode& code);

bool StepEraseMain(Updater& updater, ResultCode& code);
bool StepWriteMainBlocks(Updater& updater, ResultCode& code);
bool StepVerifyChecksum(Updater& updater, ResultCode& code);
bool StepFinishWrite(Updater& updater, ResultCode& code);
bool StepSendEnd(Updater& updater, ResultCode& code);
bool StepClosePort(Updater& updater, ResultCode& code);
bool StepBootPrepare(Updater& updater, ResultCode& code);
bool StepEraseBoot(Updater& updater, ResultCode& code);
bool StepWriteBootBlocks(Updater& updater, ResultCode& code);
bool StepBootFinish(Updater& updater, ResultCode& code);

// Erases sector 11 once more after a refused checksum.
bool EraseSector11(Updater& updater, ResultCode& code);

void MainBlockWorker(WorkerTask& task);
void BootBlockWorker(WorkerTask& task);

inline constexpr std::array<StepFunction, 6> kWriteMainSteps = {
    StepEraseMain,
    StepWriteMainBlocks,
    StepVerifyChecksum,
    StepFinishWrite,
    StepSendEnd,
    StepClosePort,
};

inline constexpr std::array<StepFunction, 10> kWriteMainAndBootSteps = {
    StepEraseMain,
    StepWriteMainBlocks,
    StepVerifyChecksum,
    StepFinishWrite,
    StepBootPrepare,
    StepEraseBoot,
    StepWriteBootBlocks,
    StepBootFinish,
    StepSendEnd,
    StepClosePort,
};

// Main program sectors in erase order: 11 first.
inline constexpr std::array<int, 10> kMainSectorEraseOrder = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int kBootSector = 1;

}  // namespace qr5820
