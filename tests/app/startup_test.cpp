// The main dialog as it comes up: the command-line words and their boxes, the firmware's title,
// checksum and boot displays, the port and speed lists, and which controls can be used.

#include "desktop_fixture.h"

#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"
#include "support/pty_pair.h"
#include "update/image_state.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>

namespace qr5820::test {
namespace {

// The texts of the start-up boxes, which each case lists in the order they appear.
const QString kDesigner = "This is Special Version for Designer!";
const QString kBoot = "Boot version check enabled, Boot Program will be updated if necessary.";
const QString kInvalid = "The firmware file selected is not valid for this model.";

// The embedded firmware with one hex digit of a data record changed: its record checksum fails.
std::vector<uint8_t> BrokenFirmware() {
    // Copies the embedded S-record text, so one byte can be changed in the copy.
    auto bytes = std::vector<uint8_t>(EmbeddedFirmware().begin(), EmbeddedFirmware().end());
    // XOR with 0x01 flips the lowest bit, e.g. an ASCII '4' (0x34) becomes '5' (0x35).
    bytes[bytes.size() / 2] ^= 0x01;
    return bytes;
}

// One start-up run: the command-line words, whether the firmware is broken, and what the window
// must then show.
struct StartupCase {
    const char* name;
    QStringList words;
    bool brokenFirmware;
    std::vector<QString> boxes;  // in order
    bool designer;               // Special Settings shown
    bool boot;                   // boot displays shown
};

// ctest shows the case by its name, not as a dump of its bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Together the cases show that words match whole and in any case, each word adds its own box in
// the order given, and an invalid firmware's box comes after the word boxes and hides the boot
// displays.
const StartupCase kCases[] = {
    {"NoWords", {}, false, {}, false, false},
    {"Set", {"set"}, false, {kDesigner}, true, false},
    {"SetInCapitals", {"SET"}, false, {kDesigner}, true, false},
    {"Boot", {"Boot"}, false, {kBoot}, false, true},
    {"BootThenSetInThatOrder", {"boot", "sEt"}, false, {kBoot, kDesigner}, true, true},
    {"BootTwiceShowsTwice", {"boot", "boot"}, false, {kBoot, kBoot}, false, true},
    {"LookalikesIgnored", {"-set", "/boot", "settings", "boots", "set boot"}, false, {}, false, false},
    {"InvalidFirmware", {}, true, {kInvalid}, false, false},
    {"InvalidFirmwareHidesBootEvenWithBoot", {"boot", "set"}, true, {kBoot, kDesigner, kInvalid}, true, false},
};

class Startup : public DesktopFixture, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(Startup, ShowsTheWordsBoxesTitleAndControls) {
    const StartupCase& c = GetParam();
    // A pseudo-terminal serves as the one usable port, so the port and speed lists come up
    // enabled.
    PtyPair port;
    ASSERT_TRUE(port.ok());
    SetPorts({port.slavePath()});
    const std::vector<uint8_t> broken = BrokenFirmware();
    if (c.brokenFirmware) Start(c.words, broken);
    else Start(c.words);

    EXPECT_EQ(answerer.Texts(), c.boxes);
    for (const SeenBox& box : answerer.boxes) {
        // Only the invalid-firmware box is an error, titled Error and with no icon; each word box
        // is an information box titled with the program's name.
        const bool error = box.text == kInvalid;
        EXPECT_EQ(box.title, error ? "Error" : "Updater for QR-5820");
        EXPECT_EQ(box.icon, error ? QMessageBox::NoIcon : QMessageBox::Information);
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    PreparedImage expected;
    FirmwareImage scratch;
    // The expected title and checksums come from preparing the same embedded firmware here; a
    // broken case expects the invalid display whatever this returns.
    const bool valid = PrepareImage(scratch, ImageSource{EmbeddedFirmware(), {}, false}, expected) && !c.brokenFirmware;
    EXPECT_EQ(dialog->windowTitle(), valid ? "Updater for QR-5820     Ver. " + QString::fromStdString(VersionText(expected.mainVersion))
                                           : QString("Updater for QR-5820     Ver. Invalid Firm"));
    // An invalid firmware leaves the checksum box empty.
    EXPECT_EQ(Find<QLineEdit>("checksumBox")->text(), valid ? QString::fromStdString(ChecksumText(expected.mainChecksum)) : "");
    EXPECT_EQ(Find<QPushButton>("writeButton")->isEnabled(), valid);
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isDefault());
    EXPECT_EQ(Find<QPushButton>("specialSettingsButton")->isVisible(), c.designer);
    // State reports designer mode as 1 or 0.
    EXPECT_EQ(dialog->State().designerMode, c.designer ? 1 : 0);

    // The boot labels and boxes show only with "boot" and a valid firmware, as the last case
    // checks.
    for (const char* name : {"bootVersionLabel", "bootChecksumLabel", "bootVersionBox", "bootChecksumBox"})
        EXPECT_EQ(Find<QWidget>(name)->isVisible(), c.boot) << name;
    if (c.boot) {
        EXPECT_EQ(Find<QLineEdit>("bootVersionBox")->text(), QString::fromStdString(VersionText(expected.bootVersion)));
        EXPECT_EQ(Find<QLineEdit>("bootChecksumBox")->text(), QString::fromStdString(ChecksumText(expected.bootChecksum)));
        EXPECT_TRUE(Find<QLineEdit>("bootChecksumBox")->isReadOnly());
    }

    auto* speeds = Find<QComboBox>("speedList");
    ASSERT_EQ(speeds->count(), 2);
    EXPECT_EQ(speeds->itemText(0), "High");
    EXPECT_EQ(speeds->itemText(1), "Normal");
    // High comes first and is selected, and State stores it as speedChoice 1; Normal is stored as
    // 0, as SelectingNormalSetsTheSpeedChoice checks.
    EXPECT_EQ(speeds->currentIndex(), 0);
    EXPECT_EQ(dialog->State().speedChoice, 1);
    EXPECT_TRUE(speeds->isEnabled());
    EXPECT_TRUE(Find<QComboBox>("portList")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Words, Startup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopFixture, PortListHoldsTheUsablePortsInTableOrderAndSelectsTheFirst) {
    PtyPair third, seventh;
    ASSERT_TRUE(third.ok() && seventh.ok());
    // Ports 1, 2, 4, 5 and 6 do not open or are no serial line.
    SetPorts({"/nonexistent/tty1", "/dev/null", third.slavePath(), "/dev/null", "/nonexistent/tty5", "/dev/zero",
              seventh.slavePath()});
    Start();

    auto* ports = Find<QComboBox>("portList");
    // Entries are numbered by their 1-based place in the table, so the third and seventh paths
    // appear as "3" and "7".
    ASSERT_EQ(ports->count(), 2);
    EXPECT_EQ(ports->itemText(0), "3");
    EXPECT_EQ(ports->itemText(1), "7");
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(link.PortNumber(), 3);
    EXPECT_EQ(link.DevicePath(), third.slavePath());
    // Each entry's tooltip begins with the port's device path.
    EXPECT_TRUE(ports->itemData(1, Qt::ToolTipRole).toString().startsWith(QString::fromStdString(seventh.slavePath())));

    ports->setCurrentIndex(1);
    // Setting the index in code does not move the link; calling OnPortSelected switches it to port
    // 7.
    dialog->OnPortSelected();
    EXPECT_EQ(link.PortNumber(), 7);
}

TEST_F(DesktopFixture, NoUsablePortDisablesBothListsUntilAWriteEnds) {
    SetPorts({"/dev/null", "/nonexistent/tty"});
    Start();
    EXPECT_EQ(Find<QComboBox>("portList")->count(), 0);
    EXPECT_FALSE(Find<QComboBox>("portList")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("speedList")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled());
    EXPECT_TRUE(answerer.boxes.empty()) << "a missing port is not reported at start-up";

    // The link holds the last number tried, so the Write fails at once at opening the port.
    Find<QPushButton>("writeButton")->click();
    EXPECT_EQ(answerer.Texts(), std::vector<QString>{"The COM port cannot be opened."});
    // The lists come back enabled once the failed Write ends, even with no usable port.
    EXPECT_TRUE(Find<QComboBox>("portList")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>("speedList")->isEnabled());
}

TEST_F(DesktopFixture, SelectingNormalSetsTheSpeedChoice) {
    Start();
    auto* speeds = Find<QComboBox>("speedList");
    speeds->setCurrentIndex(1);
    // Called by hand as with the port list: Normal, at index 1, is stored as speedChoice 0.
    dialog->OnSpeedSelected();
    EXPECT_EQ(dialog->State().speedChoice, 0);
}

}  // namespace
}  // namespace qr5820::test
