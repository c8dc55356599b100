/*
 * Maps step functions to the names a person reads, by a linear search of a fixed table compared by
 * function pointer. It also builds the texts for erases and transfer positions, which the write
 * procedures name themselves.
 */
#include "update/step_names.h"

#include "protocol/flash_exchanges.h"
#include "update/prewrite_steps.h"
#include "update/write_procedures.h"

namespace qr5820 {
namespace {

struct NamedStep {
    StepFunction step;
    const char* name;
};

// Steps that name their own parts (each erase, each block) are not listed.
constexpr NamedStep kStepNames[] = {
    {StepOpenPort,            "port open"},
    {StepEnterLoader,         "loader search"},
    {StepReadIdentity,        "identity"},
    {StepCheckModel,          "model check"},
    {StepReadBootVersion,     "boot version"},
    {StepConfirmFirmwareType, "firmware type question"},
    {StepConfirmVersion,      "version question"},
    {StepSetSpeed,            "speed change"},
    {StepVerifyChecksum,      "checksum check"},
    {StepFinishWrite,         "finish"},
    {StepBootPrepare,         "boot preparation"},
    {StepBootFinish,          "boot finish"},
    {StepSendEnd,             "end command"},
    {StepClosePort,           "port close"},
};

}  // namespace

const char* StepName(StepFunction step) {
    // A step absent from the table yields nullptr, and RunSteps then reports no name for it.
    for (const auto& row : kStepNames)
        if (row.step == step) return row.name;
    return nullptr;
}

std::string EraseStepName(int sector) { return "erase sector " + SectorDigits(sector); }

std::string BlockPlaceText(const std::string& transfer, int number, int count) {
    // Any transfer other than "boot" reads as the main one: ("main", 6, 7936) gives "block 6 of
    // 7936".
    return std::string(transfer == "boot" ? "boot block " : "block ") + std::to_string(number) + " of " +
           std::to_string(count);
}

}  // namespace qr5820
