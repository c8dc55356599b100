// What the detail line says the radio holds, after the steps a Write began before it stopped.

#include "cli/common/flash_progress.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace qr5820 {
namespace {

using Stage = FlashProgress::Stage;

const std::vector<std::string> kPreWrite = {"port open", "loader search", "identity", "model check",
                                            "firmware type question", "version question", "speed change"};

std::vector<std::string> Then(std::vector<std::string> steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

struct HeldCase {
    const char* name;
    std::vector<std::string> steps;  // every step begun; the last one failed
    Stage stage;
    const char* says;
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

const HeldCase kHeldCases[] = {
    {"failed_before_any_erase", kPreWrite, Stage::Untouched, "flash was not touched"},
    {"failed_at_the_first_erase", Then(kPreWrite, {"erase sector 11"}), Stage::MainIncomplete, "incomplete firmware"},
    {"failed_at_the_checksum", Then(kPreWrite, {"erase sector 11", "erase sector 02", "checksum check"}),
     Stage::MainIncomplete, "incomplete firmware"},
    {"finish_refused", Then(kPreWrite, {"erase sector 11", "checksum check", "finish"}), Stage::MainVerified,
     "did not acknowledge finishing"},
    {"end_refused_after_main", Then(kPreWrite, {"erase sector 11", "checksum check", "finish", "end command"}),
     Stage::Complete, "only the end of the loader session was not acknowledged"},
    {"boot_preparation_refused",
     Then(kPreWrite, {"erase sector 11", "checksum check", "finish", "boot preparation"}), Stage::MainFinished,
     "the boot program was not touched"},
    {"boot_erase_refused",
     Then(kPreWrite, {"erase sector 11", "checksum check", "finish", "boot preparation", "erase sector 01"}),
     Stage::BootIncomplete, "the boot program is incomplete"},
    {"boot_finish_refused",
     Then(kPreWrite,
          {"erase sector 11", "checksum check", "finish", "boot preparation", "erase sector 01", "boot finish"}),
     Stage::BootIncomplete, "the boot program is incomplete"},
    {"end_refused_after_boot",
     Then(kPreWrite, {"erase sector 11", "checksum check", "finish", "boot preparation", "erase sector 01",
                      "boot finish", "end command"}),
     Stage::Complete, "written and verified"},
    // An erase of sector 01 among the main sectors is no boot erase: the main program is what is incomplete.
    {"main_erase_named_like_the_boot_sector", Then(kPreWrite, {"erase sector 11", "erase sector 01"}),
     Stage::MainIncomplete, "incomplete firmware"},
};

class HeldFirmware : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldFirmware, FollowsTheStepsBegun) {
    const HeldCase& c = GetParam();
    FlashProgress flash;
    for (const auto& step : c.steps) flash.OnStep(step);
    EXPECT_EQ(flash.stage(), c.stage);
    EXPECT_NE(flash.HeldText().find(c.says), std::string::npos) << flash.HeldText();
}

INSTANTIATE_TEST_SUITE_P(Steps, HeldFirmware, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
