/*
 * Declares the step functions and the two step tables that RunSteps walks after the pre-write
 * steps succeed. The main table erases, sends the blocks, checks the checksum, finishes, sends the
 * end command and closes the port. The main-and-boot table puts boot preparation, boot erase, boot
 * transfer and boot finish between finish and end command. The two transfer steps run
 * MainBlockWorker or BootBlockWorker on a worker thread.
 */
#pragma once
// The two write procedures, their steps, the transfer workers and the recovery erase.

#include "update/step.h"

#include <array>

namespace qr5820 {

struct WorkerTask;

[[nodiscard]] bool WriteMain(Updater& updater, ResultCode& code);
[[nodiscard]] bool WriteMainAndBoot(Updater& updater, ResultCode& code);

[[nodiscard]] bool StepEraseMain(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepWriteMainBlocks(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepVerifyChecksum(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepFinishWrite(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepSendEnd(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepClosePort(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepBootPrepare(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepEraseBoot(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepWriteBootBlocks(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepBootFinish(Updater& updater, ResultCode& code);

// Erases sector 11 once more after a refused checksum.
[[nodiscard]] bool EraseSector11(Updater& updater, ResultCode& code);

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

// The main firmware is written and checked before the boot sector is erased.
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

}  // namespace qr5820
