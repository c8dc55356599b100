// Applying the Special Settings: speed codes always, the user's file only when chosen, and an
// invalid file leaves nothing that could be written.

#include "protocol/loader_link.h"
#include "support/recording_front_end.h"
#include "support/test_firmware.h"
#include "support/temp_files.h"
#include "update/image_state.h"
#include "update/special_settings.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qr5820 {
namespace {

// Each test gets a new fixture, so state, ui and the Updater start fresh; SetUp fills state from a
// short test firmware of three main and two boot blocks.
class SpecialSettingsApply : public ::testing::Test {
protected:
    void SetUp() override {
        // The main checksum is captured after the state is loaded, so a test can prove later that
        // applying the settings left it alone.
        state = firmware.State();
        startChecksum = state.mainChecksum;
    }

    test::TestFirmware firmware = test::TestFirmware::Short(3, 2);
    FirmwareImage image;
    UpdaterState state;
    LoaderLink link;
    test::RecordingFrontEnd ui;
    // Declared after state, link and ui because members are built in declaration order; moving
    // this line up would hand the Updater objects that are not yet constructed.
    Updater updater{state, link, ui};
    uint16_t startChecksum = 0;
};

TEST_F(SpecialSettingsApply, WithoutAUserFileOnlyTheSpeedCodesChange) {
    // The braces give normal speed code, high speed code, the use-user-file flag and the file
    // path. With the flag at 0 the path is ignored: nothing is reloaded, only the two speed codes
    // change, and no box appears.
    const auto result = ApplySpecialSettings(updater, image, {7, 6, 0, QR5820_EMBEDDED_SREC});
    EXPECT_FALSE(result.reloaded);
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(state.normalSpeedCode, 7);
    EXPECT_EQ(state.highSpeedCode, 6);
    EXPECT_EQ(state.mainBlocks.size(), 3u);
    EXPECT_EQ(state.mainChecksum, startChecksum);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SpecialSettingsApply, AValidFileReplacesTheFirmwareToBeWritten) {
    // With the flag at 1 the embedded file is loaded in place of the test firmware: 7936 main and
    // 128 boot blocks, a title built from the file's version, and the checksum text as four
    // uppercase hex digits.
    const auto result = ApplySpecialSettings(updater, image, {4, 5, 1, QR5820_EMBEDDED_SREC});
    ASSERT_TRUE(result.reloaded);
    ASSERT_TRUE(result.valid);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(result.title, "Updater for QR-5820     Ver. V1.00.00");
    EXPECT_EQ(result.checksumText, ChecksumText(state.mainChecksum));
    EXPECT_EQ(result.checksumText.size(), 4u);
    EXPECT_EQ(result.checksumText.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(state.mainBlocks.size(), 7936u);
    EXPECT_EQ(state.bootBlocks.size(), 128u);
    EXPECT_EQ(state.useUserFile, 1);
}

TEST_F(SpecialSettingsApply, AnInvalidFileLeavesNothingToWrite) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"no signature blocks", "S70500000000FA\r\n"},
        {"record checksum wrong", "S30908008000010203040500\r\nS70500000000FA\r\n"},
        {"no end record", "S30908008000010203040599\r\n"},
    };
    for (const auto& c : cases) {
        // State and boxes are reset on every pass so that one case's emptied lists or error box
        // cannot satisfy the next case's checks.
        state = firmware.State();
        ui.boxes.clear();
        const std::string path = test::TempPath("user.srec");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ApplySpecialSettings reads it.
        std::ofstream(path, std::ios::binary) << c.text;
        const auto result = ApplySpecialSettings(updater, image, {4, 5, 1, path});
        EXPECT_TRUE(result.reloaded) << c.name;
        EXPECT_FALSE(result.valid) << c.name;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
        EXPECT_EQ(ui.boxes[0].text, "The firmware file selected is not valid for this model.");
        EXPECT_EQ(ui.boxes[0].title, "Error");
        EXPECT_EQ(ui.boxes[0].icon, BoxIcon::None);
        EXPECT_EQ(result.title, "Updater for QR-5820     Ver. Invalid Firm") << c.name;
        EXPECT_TRUE(result.checksumText.empty()) << c.name;  // the display keeps its text
        // State was freshly filled at the start of this pass, so empty lists here show that an
        // invalid file discards the earlier firmware instead of keeping it.
        EXPECT_TRUE(state.mainBlocks.empty()) << c.name;
        EXPECT_TRUE(state.bootBlocks.empty()) << c.name;
        // Applying settings never opens the port, even when the file fails.
        EXPECT_FALSE(link.IsOpen());
    }
}

}  // namespace
}  // namespace qr5820
