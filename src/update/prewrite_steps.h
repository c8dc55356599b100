#pragma once
// The checks and exchanges before any flash is touched, in the order of the pre-write table.

#include "protocol/loader_link.h"
#include "update/step.h"
#include "update/updater_state.h"

#include <array>

namespace qr5820 {

struct WorkerTask;

[[nodiscard]] bool StepOpenPort(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepEnterLoader(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepReadIdentity(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepCheckModel(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepReadBootVersion(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepConfirmFirmwareType(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepConfirmVersion(Updater& updater, ResultCode& code);
[[nodiscard]] bool StepSetSpeed(Updater& updater, ResultCode& code);

void EnterLoaderWorker(WorkerTask& task);

inline constexpr std::array<StepFunction, 8> kPreWriteSteps = {
    StepOpenPort,
    StepEnterLoader,
    StepReadIdentity,
    StepCheckModel,
    StepReadBootVersion,
    StepConfirmFirmwareType,
    StepConfirmVersion,
    StepSetSpeed,
};

// Model name and market code that bytes 0..15 of the radio's identity must hold.
inline constexpr std::array<uint8_t, 16> kExpectedModelRecord = {
    'P', 'Z', 'V', '7', '7', '3', '1', 'A', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The firmware type text for a type letter ("NXDN", "DMR", "COMMON"), or nothing for another byte.
const char* FirmwareTypeText(uint8_t typeLetter);

}  // namespace qr5820
