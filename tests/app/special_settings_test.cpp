// Designer mode's Special Settings: the dialog's own rules, and what Set and Cancel do to the
// main window: the firmware to be written, its title, checksum and boot displays, and Write.

#include "desktop_fixture.h"

#include "image/image_preparation.h"
#include "support/temp_files.h"
#include "update/image_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

namespace qr5820::test {
namespace {

// Finds a control by object name among all of the dialog's descendants; a missing one is reported
// as a test failure and nullptr is returned.
template <class T>
T* In(QDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << "no control named " << name;
    return widget;
}

// Spells each byte as two upper-case hex digits, the way S-record data is written: "V2" becomes
// "5632".
std::string Hex(const std::string& text) {
    std::string hex;
    for (unsigned char c : text) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    return hex;
}

// Rewrites the one S3 record that holds `from` so that it holds `to` (as long), with its checksum.
void ReplaceInRecord(std::string& text, const std::string& from, const std::string& to) {
    // Takes the first place the version's hex spelling occurs, so the text has to occur only once
    // for the right record to change.
    const size_t at = text.find(Hex(from));
    ASSERT_NE(at, std::string::npos) << from;
    // When the match is on the first line, rfind gives npos, and npos + 1 wraps to 0, so the line
    // start is still right.
    const size_t lineStart = text.rfind('\n', at) + 1;
    // Records end in CR LF, so the CR marks where the record's characters stop.
    const size_t lineEnd = text.find('\r', at);
    std::string record = text.substr(lineStart, lineEnd - lineStart);
    // at - lineStart is the match's offset inside the record, and each character of from takes two
    // hex digits there.
    record.replace(at - lineStart, from.size() * 2, Hex(to));
    unsigned sum = 0;
    // Sums the byte pairs from the count field after the two-character type up to, but not
    // including, the old checksum pair.
    for (size_t i = 2; i + 2 < record.size(); i += 2) sum += std::stoul(record.substr(i, 2), nullptr, 16);
    char checksum[3];
    // The record checksum is the one's complement of the sum's low byte: a sum of 0x1A3 gives
    // ~0x1A3 & 0xFF = 0x5C.
    std::snprintf(checksum, sizeof checksum, "%02X", ~sum & 0xFF);
    record.replace(record.size() - 2, 2, checksum);
    text.replace(lineStart, lineEnd - lineStart, record);
}

// The sample firmware's text with other main and boot versions, so that a reload shows.
std::string FileWithVersions(const std::string& mainVersion, const std::string& bootVersion) {
    // Read whole and in binary, so the CR LF line ends stay as they are for ReplaceInRecord.
    std::ifstream in(QR5820_EMBEDDED_SREC, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FirmwareImage image;
    PreparedImage prepared;
    // Preparing the same file gives its current main and boot versions, whose text is then looked
    // up in the records.
    EXPECT_TRUE(PrepareImage(image, ImageSource{{}, QR5820_EMBEDDED_SREC, true}, prepared));
    ReplaceInRecord(text, VersionText(prepared.mainVersion), mainVersion);
    ReplaceInRecord(text, VersionText(prepared.bootVersion), bootVersion);
    // Named after the main version, so each version written gets a file of its own.
    const std::string path = TempPath("user-" + mainVersion + ".srec");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Ticks "Use my Mot file" when asked, picks path with Refer, then presses Set.
void ChooseFileAndSet(ModalAnswerer& answerer, const std::string& path, bool tick = true) {
    // Queued in the order the windows appear: the settings dialog, then the file chooser that
    // Refer opens, then the settings dialog again once the chooser has closed.
    answerer.dialogActions.push_back([tick](QDialog& settings) {
        if (tick) In<QCheckBox>(settings, "useFileBox")->click();
        // Queued so the chooser's modal loop starts after Look returns, not inside this action.
        ClickLater(In<QPushButton>(settings, "referButton"));
    });
    // Receives the chooser, checks that it only offers .srec files, and accepts the given path.
    answerer.dialogActions.push_back([path](QDialog& chooser) {
        auto* files = qobject_cast<QFileDialog*>(&chooser);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->nameFilters(), QStringList{"MOT File(*.srec)"});
        files->selectFile(QString::fromStdString(path));
        chooser.accept();  // as the Open button does
    });
    // Back on the settings dialog after the chooser closed; Set is queued too, since it can bring
    // up a message box.
    answerer.dialogActions.push_back([](QDialog& settings) { ClickLater(In<QPushButton>(settings, "setButton")); });
}

// Every test here starts the main window with the words "set" and "boot", so designer mode and the
// boot displays are on.
class SpecialSettings : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        Start({"set", "boot"});
        // Drops the boxes shown at start-up, so each test sees only the boxes its own steps bring.
        answerer.boxes.clear();
    }
    QString Checksum() { return Find<QLineEdit>("checksumBox")->text(); }
};

TEST_F(SpecialSettings, OpensWithTheDefaultsAndAnEmptyPath) {
    answerer.dialogActions.push_back([](QDialog& settings) {
        EXPECT_EQ(settings.windowTitle(), "Special Settings");
        EXPECT_FALSE(In<QCheckBox>(settings, "useFileBox")->isChecked());
        EXPECT_FALSE(In<QLineEdit>(settings, "pathBox")->isEnabled());
        EXPECT_FALSE(In<QPushButton>(settings, "referButton")->isEnabled());
        EXPECT_EQ(In<QComboBox>(settings, "normalSpeedList")->currentText(), "115200");
        EXPECT_EQ(In<QComboBox>(settings, "highSpeedList")->currentText(), "230400");
        EXPECT_EQ(In<QComboBox>(settings, "highSpeedList")->count(), 7);
        settings.reject();
    });
    dialog->OnSpecialSettings();
    // An empty queue shows that the settings dialog came up and its action ran.
    EXPECT_TRUE(answerer.dialogActions.empty());
}

TEST_F(SpecialSettings, SetWithAValidFileReplacesTheFirmwareAndRefreshesTheWindow) {
    const std::string path = FileWithVersions("V2.34.56", "B2.00.01");
    const QString bootVersion = Find<QLineEdit>("bootVersionBox")->text();
    const QString bootChecksum = Find<QLineEdit>("bootChecksumBox")->text();
    ChooseFileAndSet(answerer, path);
    dialog->OnSpecialSettings();

    // A valid file is taken without any message box.
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(dialog->windowTitle(), "Updater for QR-5820     Ver. V2.34.56");
    FirmwareImage scratch;
    PreparedImage expected;
    ASSERT_TRUE(PrepareImage(scratch, ImageSource{{}, path, true}, expected));
    EXPECT_EQ(Checksum(), QString::fromStdString(ChecksumText(expected.mainChecksum)));
    // The boot displays keep the start-up's firmware, though a Write now sends the file's boot program.
    EXPECT_EQ(Find<QLineEdit>("bootVersionBox")->text(), bootVersion);
    EXPECT_EQ(Find<QLineEdit>("bootChecksumBox")->text(), bootChecksum);
    EXPECT_EQ(VersionText(dialog->State().bootVersion), "B2.00.01");
    EXPECT_TRUE(Find<QPushButton>("writeButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isEnabled());
    EXPECT_EQ(dialog->State().userFilePath, path);
    EXPECT_EQ(dialog->State().mainBlocks.size(), expected.mainBlocks.size());
    // The file dialog's memory of folders went nowhere the user keeps settings.
    EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Reopened: the box is ticked, the path box empty again, and Set refused until Refer is used.
    answerer.dialogActions.push_back([](QDialog& settings) {
        EXPECT_TRUE(In<QCheckBox>(settings, "useFileBox")->isChecked());
        EXPECT_TRUE(In<QLineEdit>(settings, "pathBox")->text().isEmpty());
        ClickLater(In<QPushButton>(settings, "setButton"));
    });
    // After the error box is answered with Ok, the settings dialog is still open, and this second
    // action closes it.
    answerer.dialogActions.push_back([](QDialog& settings) { settings.reject(); });
    dialog->OnSpecialSettings();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Must input file name");
    EXPECT_EQ(answerer.boxes[0].title, "ERROR");
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
}

TEST_F(SpecialSettings, SetWithAnInvalidFileLeavesNothingToWrite) {
    const QString checksumBefore = Checksum();
    const std::string path = TempPath("not-firmware.srec");
    // The second line is no S-record at all, so the file cannot pass as firmware.
    std::ofstream(path) << "S00600004844521B\r\nthis is no firmware\r\n";
    ChooseFileAndSet(answerer, path);
    dialog->OnSpecialSettings();

    // Exactly one box, the invalid-file error, after which the main window holds no firmware to
    // write.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "The firmware file selected is not valid for this model.");
    EXPECT_EQ(answerer.boxes[0].title, "Error");
    EXPECT_EQ(dialog->windowTitle(), "Updater for QR-5820     Ver. Invalid Firm");
    EXPECT_FALSE(Find<QPushButton>("writeButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("exitButton")->isEnabled());
    // The checksum box keeps the earlier firmware's value, though nothing is left to write.
    EXPECT_EQ(Checksum(), checksumBefore);
    EXPECT_TRUE(dialog->State().mainBlocks.empty());
    EXPECT_TRUE(dialog->State().bootBlocks.empty());
}

TEST_F(SpecialSettings, CancelChangesNothing) {
    const QString title = dialog->windowTitle();
    answerer.dialogActions.push_back([](QDialog& settings) {
        auto* high = In<QComboBox>(settings, "highSpeedList");
        high->setCurrentIndex(6);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is raised by
        // hand as a pick would.
        emit high->activated(6);
        In<QCheckBox>(settings, "useFileBox")->click();
        settings.reject();
    });
    dialog->OnSpecialSettings();
    // The rejected dialog leaves the stored high speed code at its start value and the user file
    // off.
    EXPECT_EQ(dialog->State().highSpeedCode, 5);
    EXPECT_EQ(dialog->State().useUserFile, 0);
    EXPECT_EQ(dialog->windowTitle(), title);
}

TEST_F(SpecialSettings, SetCarriesTheChosenSpeedCodes) {
    answerer.dialogActions.push_back([](QDialog& settings) {
        auto* high = In<QComboBox>(settings, "highSpeedList");
        high->setCurrentIndex(6);
        emit high->activated(6);
        auto* normal = In<QComboBox>(settings, "normalSpeedList");
        normal->setCurrentIndex(0);
        emit normal->activated(0);
        ClickLater(In<QPushButton>(settings, "setButton"));
    });
    dialog->OnSpecialSettings();
    // In both lists the stored code here is the index plus one: index 6 gives 7, index 0 gives 1.
    EXPECT_EQ(dialog->State().highSpeedCode, 7);
    EXPECT_EQ(dialog->State().normalSpeedCode, 1);
    EXPECT_TRUE(answerer.boxes.empty());
}

// Without "set" the button is hidden and OnSpecialSettings opens nothing, so the answerer meets no
// dialog to reject.
TEST_F(DesktopFixture, WithoutDesignerModeSpecialSettingsDoNothing) {
    Start();
    dialog->OnSpecialSettings();
    EXPECT_FALSE(Find<QPushButton>("specialSettingsButton")->isVisible());
    EXPECT_EQ(answerer.unexpectedDialogs, 0);
}

}  // namespace
}  // namespace qr5820::test
