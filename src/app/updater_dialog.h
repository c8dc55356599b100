#pragma once
// The program's main window: port and speed lists, the checksum of the firmware to be written,
// the progress bar, Write and Exit; with "boot" the boot version and checksum, with "set" the
// Special Settings button. It owns the updater state; the link and the image belong to main.

#include "app/banner.h"
#include "app/qt_front_end.h"
#include "image/firmware_image.h"
#include "image/image_preparation.h"
#include "protocol/loader_link.h"
#include "update/updater.h"
#include "update/updater_state.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <span>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qr5820::app {

class UpdaterDialog : public QDialog {
    Q_OBJECT
public:
    // arguments: the whole command line, the program first, as the process received it.
    UpdaterDialog(LoaderLink& link, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                  QStringList arguments, Banner& banner, QWidget* parent = nullptr);

    // The start-up sequence; runs before the dialog is first shown.
    void OnInitDialog();

    const UpdaterState& State() const { return state_; }
    bool Operating() const { return ui_.Operating(); }

    // Handlers, public so that a test can drive them as the controls do.
    void OnWrite();
    void OnPortSelected();
    void OnSpeedSelected();
    void OnSpecialSettings();
    void OnAbout();

protected:
    // The exit confirmation: every way of closing the window ends here.
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ParseCommandLine();
    // Prepares the embedded image; false (after its message) when it is not valid for the model.
    bool PrepareStartupImage();
    void FillPortList();
    void FocusFirstControl();
    void SetControlsLocked(bool locked, bool designerMode);

    LoaderLink& link_;
    FirmwareImage& image_;
    std::span<const uint8_t> embeddedFirmware_;
    QStringList arguments_;
    Banner& banner_;

    QPushButton* specialSettingsButton_;
    QComboBox* portList_;
    QComboBox* speedList_;
    QLineEdit* checksumBox_;
    QProgressBar* progressBar_;
    QPushButton* writeButton_;
    QPushButton* exitButton_;
    QLabel* bootVersionLabel_;
    QLabel* bootChecksumLabel_;
    QLineEdit* bootVersionBox_;
    QLineEdit* bootChecksumBox_;

    UpdaterState state_;
    QtFrontEnd ui_;
    Updater updater_;
    int comPort_ = 0;
    bool portFound_ = false;
};

}  // namespace qr5820::app
