#pragma once
// The checks and exchanges before any flash is touched, in the order of the pre-write table.

#include "protocol/loader_link.h"
#include "update/step.h"
#include "update/updater_state.h"

#include <array>

namespace qr5820 {

struct WorkerTask;

bool StepOpenPort(Updater& updater, ResultCode& code);
bool StepEnterLoader(Updater& updater, ResultCode& code);
bool StepReadIdentity(Updater& updater, ResultCode& code);
bool StepCheckModel(Updater& updater, ResultCode& code);
bool StepReadBootVersion(Updater& updater, ResultCode& code);
bool StepConfirmFirmwareType(Updater& updater, ResultCode& code);
bool StepConfirmVersion(Updater& updater, ResultCode& code);
bool StepSetSpeed(Updater& updater, ResultCode& code);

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

// The radio's answer to the boot version command: the version, padded.
using BootVersionAnswer = std::array<uint8_t, 16>;

// Asks for the boot version. A radio that does not answer leaves `answer` all 0xFF, which is tolerated;
// false (with the code) only when the acknowledgement after an answer fails.
bool ReadRadioBootVersion(LoaderLink& link, BootVersionAnswer& answer, ResultCode& code);

}  // namespace qr5820
