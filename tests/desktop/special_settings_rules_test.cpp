// Designer mode's Special Settings without a toolkit: what the dialog shows when it opens, the file
// controls, Refer and Set, and what Set and Cancel do to the main window.

#include "main_view_fixture.h"

#include "desktop/special_settings_behaviour.h"
#include "image/image_preparation.h"
#include "image/signature.h"
#include "sample_firmware.h"
#include "support/temp_files.h"
#include "update/image_state.h"

#include <fstream>
#include <ostream>
#include <span>
#include <string_view>

namespace qr5820::test {
namespace {

using desktop::MainControl;
using desktop::SettingsControl;
using desktop::SpecialSettingsBehaviour;

// One opening case: the stored settings, the row each speed list should select (-1 for none), and
// whether the file box is ticked with Path and Refer enabled.
struct OpeningCase {
    const char* name;
    SpecialSettings values;
    int normalSelected, highSelected;
    bool fileControls;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

// Speed codes 1 to 7 select row code - 1: 4 and 5 give rows 3 and 4, and 1 and 7 give rows 0 and
// 6. Codes 0 and 8 are outside the table and select nothing. The third field ticks the file box
// and the fourth is the stored path.
const OpeningCase kOpeningCases[] = {
    {"Defaults", {4, 5, 0, ""}, 3, 4, false},
    {"SlowestAndFastest", {1, 7, 0, ""}, 0, 6, false},
    {"CodesOutsideTheTableSelectNothing", {0, 8, 0, ""}, -1, -1, false},
    {"FileChosenBeforeShowsAnEmptyPath", {4, 5, 1, "/earlier/choice.srec"}, 3, 4, true},
};

class Opening : public ::testing::TestWithParam<OpeningCase> {};

// Path starts empty even when a path was stored, which is why Set later needs a fresh Refer.
TEST_P(Opening, ShowsTheSettingsAndAnEmptyPath) {
    const OpeningCase& c = GetParam();
    SpecialSettingsBehaviour settings(c.values);
    RecordingSettingsView view;
    settings.OnInitDialog(view);

    EXPECT_EQ(view.title, "Special Settings");
    EXPECT_EQ(view.defaultButton, SettingsControl::Set);
    EXPECT_EQ(view.checked[SettingsControl::UseUserFile], c.fileControls);
    EXPECT_EQ(view.enabled[SettingsControl::Path], c.fileControls);
    EXPECT_EQ(view.enabled[SettingsControl::Refer], c.fileControls);
    EXPECT_EQ(view.texts[SettingsControl::Path], "");
    std::vector<desktop::ListEntry> table;
    // The expected list has seven rates, each with its one-based position as value: "19200" is 1
    // and "921600" is 7. The third member stays at its default.
    for (const char* speed : {"19200", "38400", "57600", "115200", "230400", "460800", "921600"})
        table.push_back({speed, static_cast<int>(table.size()) + 1, {}});
    EXPECT_EQ(view.lists[SettingsControl::NormalSpeedList].entries, table);
    EXPECT_EQ(view.lists[SettingsControl::HighSpeedList].entries, table);
    EXPECT_EQ(view.lists[SettingsControl::NormalSpeedList].selected, c.normalSelected);
    EXPECT_EQ(view.lists[SettingsControl::HighSpeedList].selected, c.highSelected);
}

INSTANTIATE_TEST_SUITE_P(Settings, Opening, ::testing::ValuesIn(kOpeningCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpecialSettingsRules, SetNeedsAFileChosenInThisRunWhileTheBoxIsTicked) {
    SpecialSettingsBehaviour settings(SpecialSettings{4, 5, 1, "/earlier/choice.srec"});
    RecordingSettingsView view;
    settings.OnInitDialog(view);

    // The stored path does not count as a choice made in this run: Set refuses and shows exactly
    // one error box.
    EXPECT_FALSE(settings.OnSet()) << "the earlier path stood in for a choice";
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Must input file name");
    EXPECT_EQ(view.boxes[0].title, "ERROR");
    EXPECT_EQ(view.boxes[0].icon, BoxIcon::Error);

    // A canceled file dialog changes nothing.
    settings.OnRefer();
    EXPECT_EQ(view.filtersAsked, std::vector<std::string>{"MOT File(*.srec)|*.srec"});
    EXPECT_EQ(view.texts[SettingsControl::Path], "");
    EXPECT_FALSE(settings.OnSet());

    // A chosen file fills Path, Set accepts, and the path becomes the stored value.
    view.fileChosen = "/firmware/new.srec";
    settings.OnRefer();
    EXPECT_EQ(view.texts[SettingsControl::Path], "/firmware/new.srec");
    EXPECT_TRUE(settings.OnSet());
    EXPECT_EQ(settings.Values().userFilePath, "/firmware/new.srec");
}

TEST(SpecialSettingsRules, ClearingTheBoxAcceptsAtOnceAndKeepsTheEarlierPath) {
    SpecialSettingsBehaviour settings(SpecialSettings{4, 5, 1, "/earlier/choice.srec"});
    RecordingSettingsView view;
    settings.OnInitDialog(view);
    // Clearing the box disables Path and Refer, and Set accepts with no box while keeping the
    // earlier path. Ticking it again turns Refer back on.
    settings.OnToggleUserFile();
    EXPECT_FALSE(view.enabled[SettingsControl::Path]);
    EXPECT_FALSE(view.enabled[SettingsControl::Refer]);
    EXPECT_TRUE(settings.OnSet());
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(settings.Values().useUserFile, 0);
    EXPECT_EQ(settings.Values().userFilePath, "/earlier/choice.srec");

    settings.OnToggleUserFile();
    EXPECT_TRUE(view.enabled[SettingsControl::Refer]);
    EXPECT_EQ(settings.Values().useUserFile, 1);
}

class SpecialSettingsRoundTrip : public MainViewFixture {
protected:
    void SetUp() override {
        MainViewFixture::SetUp();
        // Started with "set" and "boot"; the boxes and log from start-up are cleared, so each test
        // sees only what its own run of the dialog does.
        Start({"set", "boot"});
        view.boxes.clear();
        view.log.clear();
    }
};

TEST_F(SpecialSettingsRoundTrip, CancelKeepsEverythingAndSetCarriesTheSpeedCodes) {
    // A run that ends false discards what it changed inside: the high code stays 5, the file box
    // stays clear, and no title is logged.
    view.settingsRun = [](SpecialSettingsBehaviour& settings, RecordingSettingsView&) {
        settings.OnHighSpeedSelected(7);
        settings.OnToggleUserFile();
        return false;
    };
    dialog->OnSpecialSettings();
    EXPECT_EQ(dialog->State().highSpeedCode, 5);
    EXPECT_EQ(dialog->State().useUserFile, 0);
    EXPECT_EQ(view.Logged("title"), std::vector<std::string>{});

    // A run that ends with Set carries codes 7 and 1 into State, shows no box, and leaves Write
    // enabled.
    view.settingsRun = [](SpecialSettingsBehaviour& settings, RecordingSettingsView&) {
        settings.OnHighSpeedSelected(7);
        settings.OnNormalSpeedSelected(1);
        return true;
    };
    dialog->OnSpecialSettings();
    EXPECT_EQ(dialog->State().highSpeedCode, 7);
    EXPECT_EQ(dialog->State().normalSpeedCode, 1);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_TRUE(view.Enabled(MainControl::Write));
}

// A firmware file of one's own whose boot range differs from the embedded one in every byte that
// is shown: other contents (so another boot checksum) and another boot version.
std::string FileWithAnotherBootRange() {
    // A seed one past the sample's gives other contents; the new version string is stored at the
    // boot signature's version offset, so both boot displays would differ.
    FirmwareImage image;
    FillSampleImage(image, kSampleFirmwareSeed + 1);
    const std::string_view version = "B2.00.01";
    image.Store(kBootSignatureOffset + kVersionOffsetInBlock,
                std::span(reinterpret_cast<const uint8_t*>(version.data()), version.size()));
    const std::string path = TempPath("another-boot-range.srec");
    std::ofstream(path, std::ios::binary) << SampleFirmwareText(image);
    return path;
}

std::string FileThatIsNoFirmware() {
    const std::string path = TempPath("not-firmware.srec");
    // An S0 line followed by plain text; the case list expects this file to be refused as
    // firmware.
    std::ofstream(path) << "S00600004844521B\r\nthis is no firmware\r\n";
    return path;
}

struct ReloadCase {
    const char* name;
    std::string (*file)();
    bool valid;
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

// The first case reuses the embedded firmware's own file path, the second changes the boot range,
// the third is no firmware; valid says whether Write ends enabled.
const ReloadCase kReloadCases[] = {
    {"SameFirmwareAsEmbedded", [] { return std::string(QR5820_EMBEDDED_SREC); }, true},
    {"AnotherBootRange", FileWithAnotherBootRange, true},
    {"NoFirmware", FileThatIsNoFirmware, false},
};

class SpecialSettingsReload : public SpecialSettingsRoundTrip, public ::testing::WithParamInterface<ReloadCase> {};

// Write and Exit stay off while the file is read; then Write follows the file's validity, the title
// and the main checksum follow a valid file, and the boot displays keep what the start-up showed.
TEST_P(SpecialSettingsReload, AChosenFileReplacesTheFirmwareOrLeavesNothingToWrite) {
    const ReloadCase& c = GetParam();
    const std::string path = c.file();
    // The boot displays and main checksum are captured before the dialog runs, to show afterwards
    // what the reload kept.
    const std::string bootVersion = view.texts[MainControl::BootVersion];
    const std::string bootChecksum = view.texts[MainControl::BootChecksum];
    const std::string checksum = view.texts[MainControl::Checksum];
    ASSERT_FALSE(bootVersion.empty());
    ASSERT_FALSE(bootChecksum.empty());
    view.settingsRun = [path](SpecialSettingsBehaviour& settings, RecordingSettingsView& dialogView) {
        // OnToggleUserFile flips the box, so it is called only when the box is clear. Set's result
        // is returned so that the main dialog applies the choice only when Set accepted it.
        if (!dialogView.checked[SettingsControl::UseUserFile]) settings.OnToggleUserFile();
        dialogView.fileChosen = path;
        settings.OnRefer();
        return settings.OnSet();
    };
    dialog->OnSpecialSettings();

    // At finds the first occurrence of each line: Write and Exit must go off before the final
    // title is set.
    EXPECT_LT(At("enable Write 0"), At("title " + view.title));
    EXPECT_LT(At("enable Exit 0"), At("title " + view.title));
    EXPECT_EQ(view.Enabled(MainControl::Write), c.valid);
    EXPECT_TRUE(view.Enabled(MainControl::Exit));
    EXPECT_EQ(dialog->State().userFilePath, path);
    EXPECT_EQ(dialog->State().mainBlocks.empty(), !c.valid);
    EXPECT_EQ(view.texts[MainControl::BootVersion], bootVersion);
    EXPECT_EQ(view.texts[MainControl::BootChecksum], bootChecksum);
    if (c.valid) {
        FirmwareImage scratch;
        PreparedImage expected;
        // The expected values come from PrepareImage on a scratch image from the same path, so no
        // version or checksum is written into the test.
        ASSERT_TRUE(PrepareImage(scratch, ImageSource{{}, path, true}, expected));
        EXPECT_TRUE(view.boxes.empty());
        EXPECT_EQ(view.title, "Updater for QR-5820     Ver. " + VersionText(expected.mainVersion));
        EXPECT_EQ(view.texts[MainControl::Checksum], ChecksumText(expected.mainChecksum));
        // What a Write would now send is the file's, boot range included.
        EXPECT_EQ(dialog->State().bootVersion, expected.bootVersion);
    } else {
        // An invalid file gives exactly one box and the "Invalid Firm" title, keeps the old main
        // checksum, and leaves mainBlocks empty, so Write stays off.
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, "The firmware file selected is not valid for this model.");
        EXPECT_EQ(view.title, "Updater for QR-5820     Ver. Invalid Firm");
        EXPECT_EQ(view.texts[MainControl::Checksum], checksum);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialSettingsReload, ::testing::ValuesIn(kReloadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the "set" word, OnSpecialSettings never reaches RunSpecialSettings, so no "special
// settings" line is logged.
TEST_F(MainViewFixture, WithoutDesignerModeSpecialSettingsNeverOpen) {
    Start();
    dialog->OnSpecialSettings();
    EXPECT_TRUE(view.Logged("special settings").empty());
}

}  // namespace
}  // namespace qr5820::test
