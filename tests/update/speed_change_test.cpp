// The switch to the transfer speed against the virtual radio, for every speed code.

#include "protocol/primitives.h"
#include "support/recording_front_end.h"
#include "support/virtual_radio_process.h"
#include "update/prewrite_steps.h"
#include "update/updater.h"

#include <gtest/gtest.h>

namespace qr5820 {
namespace {

class SpeedChange : public ::testing::TestWithParam<int> {};

TEST_P(SpeedChange, BothEndsMoveToTheCodesSpeedAndKeepTalking) {
    test::VirtualRadioProcess radio({"--entry-baud", "9600"});
    ASSERT_TRUE(radio.ok()) << "the virtual radio did not start";
    UpdaterState state;
    state.highSpeedCode = GetParam();
    LoaderLink link;
    link.SetPortPath(radio.devicePath());
    test::RecordingFrontEnd ui;
    Updater updater(state, link, ui);

    ResultCode code = ResultNone;
    ASSERT_TRUE(StepOpenPort(updater, code));
    ASSERT_TRUE(StepEnterLoader(updater, code));
    ASSERT_TRUE(StepReadIdentity(updater, code));
    ASSERT_TRUE(StepSetSpeed(updater, code));
    EXPECT_EQ(code, ResultNone);
    EXPECT_EQ(state.fastBootTransfer, 1);  // both confirmations came at the new speed
    EXPECT_EQ(link.LineSettingsText(), std::to_string(BaudForSpeedCode(GetParam())) + ",N,8,2");
    EXPECT_EQ(link.GetReadTimeout(), 1000);
    EXPECT_EQ(ExchangeAck(link, &code), 1);  // the radio answers at that speed, scrambled
    EXPECT_EQ(SendEnd(link, &code), 1);
    EXPECT_EQ(LinkClose(link, nullptr), 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, SpeedChange, ::testing::Range(1, 8),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

}  // namespace
}  // namespace qr5820
