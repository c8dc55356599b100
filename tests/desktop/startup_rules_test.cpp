// The main dialog's start-up without a toolkit: the command-line words and their boxes, the
// firmware's title, checksum and boot displays, the lists, the enable and visibility rules, and the
// fixed order in which a face is told all this.

#include "main_view_fixture.h"

#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"
#include "support/pty_pair.h"
#include "update/image_state.h"

#include <algorithm>
#include <ostream>

namespace qr5820::test {
namespace {

using desktop::MainControl;

const std::string kDesigner = "This is Special Version for Designer!";
const std::string kBoot = "Boot version check enabled, Boot Program will be updated if necessary.";
const std::string kInvalid = "The firmware file selected is not valid for this model.";
const std::string kTitleStart = "Updater for QR-5820     Ver. ";

// The embedded firmware with one hex digit of a data record changed: its record checksum fails.
std::vector<uint8_t> BrokenFirmware() {
    auto bytes = std::vector<uint8_t>(EmbeddedFirmware().begin(), EmbeddedFirmware().end());
    bytes[bytes.size() / 2] ^= 0x01;
    return bytes;
}

PreparedImage Expected() {
    FirmwareImage scratch;
    PreparedImage prepared;
    EXPECT_TRUE(PrepareImage(scratch, ImageSource{EmbeddedFirmware(), {}, false}, prepared));
    return prepared;
}

struct StartupCase {
    const char* name;
    std::vector<std::string> words;
    bool brokenFirmware;
    int ports;                       // usable ports during the probe
    std::vector<std::string> boxes;  // in order
    bool designer;                   // Special Settings shown
    bool boot;                       // boot displays shown
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

const StartupCase kCases[] = {
    {"NoWords", {}, false, 1, {}, false, false},
    {"SetInMixedCase", {"sEt"}, false, 1, {kDesigner}, true, false},
    {"BootThenSetInThatOrder", {"BOOT", "set"}, false, 1, {kBoot, kDesigner}, true, true},
    {"BootTwiceShowsTwice", {"boot", "boot"}, false, 1, {kBoot, kBoot}, false, true},
    {"LookalikesIgnored", {"-set", "/boot", "settings", "boots", "set boot", ""}, false, 1, {}, false, false},
    {"NoUsablePort", {}, false, 0, {}, false, false},
    {"TwoPorts", {"boot"}, false, 2, {kBoot}, false, true},
    {"InvalidFirmwareHidesBootEvenWithBoot", {"boot", "set"}, true, 1, {kBoot, kDesigner, kInvalid}, true, false},
};

class Startup : public MainViewFixture, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(Startup, DecidesTheBoxesTitleDisplaysAndControls) {
    const StartupCase& c = GetParam();
    std::vector<std::unique_ptr<PtyPair>> ports;
    std::vector<std::string> paths;
    for (int i = 0; i < c.ports; ++i) {
        ports.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ports.back()->ok());
        paths.push_back(ports.back()->slavePath());
    }
    SetPorts(paths);
    const std::vector<uint8_t> broken = BrokenFirmware();
    if (c.brokenFirmware) Start(c.words, broken);
    else Start(c.words);

    ASSERT_EQ(view.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        const bool error = c.boxes[i] == kInvalid;
        EXPECT_EQ(view.boxes[i].text, c.boxes[i]);
        EXPECT_EQ(view.boxes[i].title, error ? "Error" : "Updater for QR-5820");
        EXPECT_EQ(view.boxes[i].icon, error ? BoxIcon::None : BoxIcon::Information);
        EXPECT_EQ(view.boxes[i].buttons, BoxButtons::Ok);
    }

    const bool valid = !c.brokenFirmware;
    const PreparedImage expected = Expected();
    EXPECT_EQ(view.title, kTitleStart + (valid ? VersionText(expected.mainVersion) : "Invalid Firm"));
    EXPECT_EQ(view.texts.count(MainControl::Checksum) ? view.texts[MainControl::Checksum] : "",
              valid ? ChecksumText(expected.mainChecksum) : "");
    EXPECT_EQ(view.defaultButton, MainControl::Exit);
    EXPECT_EQ(view.Visible(MainControl::SpecialSettings), c.designer);
    for (MainControl boot : {MainControl::BootVersion, MainControl::BootChecksum, MainControl::BootVersionLabel,
                             MainControl::BootChecksumLabel})
        EXPECT_EQ(view.Visible(boot), c.boot) << Name(boot);
    if (c.boot) {
        EXPECT_EQ(view.texts[MainControl::BootVersion], VersionText(expected.bootVersion));
        EXPECT_EQ(view.texts[MainControl::BootChecksum], ChecksumText(expected.bootChecksum));
    }

    EXPECT_EQ(view.Enabled(MainControl::Write), valid);
    EXPECT_TRUE(view.Enabled(MainControl::Exit));
    EXPECT_EQ(view.lists[MainControl::PortList].entries.size(), static_cast<size_t>(c.ports));
    EXPECT_EQ(view.Enabled(MainControl::PortList), c.ports > 0);
    EXPECT_EQ(view.Enabled(MainControl::SpeedList), c.ports > 0);
    // The probe leaves the link closed, on the first usable port, or on the highest number when none
    // is usable (where a Write's first step then fails to open it).
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.PortNumber(), c.ports > 0 ? 1 : kHighestPortNumber);
    const ShownList& speeds = view.lists[MainControl::SpeedList];
    EXPECT_EQ(speeds.entries, (std::vector<desktop::ListEntry>{{"High", 1, {}}, {"Normal", 0, {}}}));
    EXPECT_EQ(speeds.selected, 0);

    const UpdaterState& state = dialog->State();
    EXPECT_EQ(state.designerMode, c.designer ? 1 : 0);
    // An invalid firmware hides the boot displays, but the word still counts.
    EXPECT_EQ(state.bootCheck, std::count(c.boxes.begin(), c.boxes.end(), kBoot) > 0 ? 1 : 0);
    EXPECT_EQ(state.speedChoice, 1);
    EXPECT_EQ(state.normalSpeedCode, 4);
    EXPECT_EQ(state.highSpeedCode, 5);
    EXPECT_EQ(state.useUserFile, 0);
    EXPECT_TRUE(state.userFilePath.empty());
    EXPECT_EQ(state.mainBlocks.empty(), !valid);
}

INSTANTIATE_TEST_SUITE_P(Words, Startup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainViewFixture, StartupTellsTheFaceInItsFixedOrder) {
    PtyPair port;
    ASSERT_TRUE(port.ok());
    SetPorts({port.slavePath()});
    Start({"set"});

    const std::string title = view.title;
    // The window's starting state comes first: the plain title, the default button, the optional
    // displays hidden; then Write and Exit go off before the first box.
    EXPECT_EQ(view.log.at(0), "title Updater for QR-5820");
    EXPECT_LT(At("default Exit"), At("enable Write 0"));
    EXPECT_LT(At("visible SpecialSettings 0"), At("enable Write 0"));
    EXPECT_LT(At("visible BootChecksumLabel 0"), At("enable Write 0"));
    // The boxes come before the image and its title.
    EXPECT_LT(At("enable Exit 0"), At("box " + kDesigner));
    EXPECT_LT(At("enable Write 0"), At("enable Exit 0"));
    EXPECT_LT(At("box " + kDesigner), At("text Checksum " + view.texts[MainControl::Checksum]));
    // The banner carries the title and covers the probe, whose queued input is dropped before it closes.
    const size_t banner = At("banner shown|" + title + "|Checking COM Port Connection.....|||||");
    EXPECT_LT(At("title " + title), banner);
    EXPECT_LT(banner, At("cursor wait"));
    EXPECT_LT(At("cursor wait"), At("list PortList"));
    EXPECT_LT(At("list PortList"), At("discard keyboard"));
    EXPECT_LT(At("discard keyboard"), At("discard mouse"));
    EXPECT_LT(At("discard mouse"), At("cursor arrow"));
    EXPECT_LT(At("cursor arrow"), At("banner hidden"));
    // Then the rules that make the window usable, and the focus last.
    EXPECT_LT(At("banner hidden"), At("visible SpecialSettings 1"));
    EXPECT_LT(At("visible SpecialSettings 1"), At("enable Write 1"));
    EXPECT_LT(At("enable Write 1"), At("enable Exit 1"));
    EXPECT_LT(At("enable Exit 1"), At("list SpeedList"));
    EXPECT_LT(At("list SpeedList"), At("enable SpeedList 1"));
    EXPECT_EQ(view.log.back(), "focus");
}

TEST_F(MainViewFixture, PortListHoldsEachUsablePortByNumberAndSelectsTheFirst) {
    PtyPair first, second;
    ASSERT_TRUE(first.ok() && second.ok());
    SetPorts({first.slavePath(), "/nonexistent/tty", second.slavePath()});
    Start();

    const ShownList& ports = view.lists[MainControl::PortList];
    ASSERT_EQ(ports.entries.size(), 2u);
    EXPECT_LT(ports.entries[0].data, ports.entries[1].data);
    for (const desktop::ListEntry& entry : ports.entries) EXPECT_EQ(entry.text, std::to_string(entry.data));
    EXPECT_NE(ports.entries[0].tooltip.find(first.slavePath()), std::string::npos) << ports.entries[0].tooltip;
    EXPECT_NE(ports.entries[1].tooltip.find(second.slavePath()), std::string::npos) << ports.entries[1].tooltip;
    EXPECT_EQ(ports.selected, 0);
    EXPECT_EQ(link.PortNumber(), ports.entries[0].data);

    dialog->OnPortSelected(ports.entries[1].data);
    EXPECT_EQ(link.PortNumber(), ports.entries[1].data);
    dialog->OnSpeedSelected(0);
    EXPECT_EQ(dialog->State().speedChoice, 0);
}

}  // namespace
}  // namespace qr5820::test
