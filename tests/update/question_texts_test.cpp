// The two confirmations as the person sees them, for the radio's firmware type and version.

#include "support/recording_front_end.h"
#include "support/test_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <gtest/gtest.h>

namespace qr5820 {
namespace {

TEST(Questions, TypeAndVersionBoxesReadExactly) {
    const std::string typeTitle = "Firmware Type Change";
    const std::string versionTitle = "Trelmar Updater";
    const struct {
        const char* name;
        const char* radioFirmware;  // --fw-info
        uint8_t imageType;          // first letter of the image's main version
        std::string title;
        std::string text;
    } cases[] = {
        {"type change", "N1.00.00", 'V', typeTitle,
         " Please confirm the firmware type change: \nNXDN -> COMMON\nDo you want to continue? "},
        {"type change to NXDN", "V1.00.00", 'N', typeTitle,
         " Please confirm the firmware type change: \nCOMMON -> NXDN\nDo you want to continue? "},
        {"same type, older version", "N0.10.00", 'N', versionTitle,
         " Please confirm the version change: \n Ver. N0.10.00 -> Ver. N1.00.00\nDo you want to continue?"},
        {"equal versions still asked", "V1.00.00", 'V', versionTitle,
         " Please confirm the version change: \n Ver. V1.00.00 -> Ver. V1.00.00\nDo you want to continue?"},
        {"radio without firmware", "none", 'V', versionTitle,
         " Please confirm the version change: \nNo Data -> Ver. V1.00.00\nDo you want to continue?"},
    };
    // Each case starts its own emulator at 9600 entry baud reporting the given firmware info, so
    // the Write reads the radio's type and version before it asks.
    for (const auto& c : cases) {
        test::VirtualRadioProcess radio({"--entry-baud", "9600", "--fw-info", c.radioFirmware});
        ASSERT_TRUE(radio.ok()) << "the virtual radio did not start";
        UpdaterState state = test::TestFirmware::Short(1, 1).State();
        // Only the first letter changes; the rest stays as TestFirmware's main version, so the
        // image reads, for example, "N1.00.00".
        state.mainVersion[0] = c.imageType;
        LoaderLink link;
        link.SetPortPath(radio.devicePath());
        test::RecordingFrontEnd ui;
        // Cancel answers the first question; the closing notice has only an OK button and uses up
        // no answer.
        ui.answers = {BoxAnswer::Cancel};
        Updater updater(state, link, ui);

        // The cases expect a type question when the first letters differ, and a version question
        // when they match, even if the versions are equal; "none" shows as No Data.
        EXPECT_EQ(OnWrite(updater).outcome, WriteOutcome::Canceled) << c.name;
        // Exactly two boxes are expected, the question and the cancel notice, both under the
        // question's title.
        ASSERT_EQ(ui.boxes.size(), 2u) << c.name;
        EXPECT_EQ(ui.boxes[0].title, c.title) << c.name;
        // The texts are compared whole, so the leading spaces, and the trailing space of the type
        // question, must match exactly.
        EXPECT_EQ(ui.boxes[0].text, c.text) << c.name;
        EXPECT_EQ(ui.boxes[0].icon, BoxIcon::Warning) << c.name;
        EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::OkCancel) << c.name;
        EXPECT_EQ(ui.boxes[1].title, c.title) << c.name;
        EXPECT_EQ(ui.boxes[1].text, "Operation has been canceled") << c.name;
        EXPECT_EQ(ui.boxes[1].buttons, BoxButtons::Ok) << c.name;
    }
}

}  // namespace
}  // namespace qr5820
