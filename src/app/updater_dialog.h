#pragma once
// The main window's Qt face: port and speed lists, the checksum of the firmware to be written, the
// progress bar, Write and Exit; with "boot" the boot version and checksum, with "set" the Special
// Settings button. What is shown when is decided by the desktop behaviour it owns.

#include "app/banner.h"
#include "desktop/main_dialog_behaviour.h"
#include "desktop/main_view.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

class QComboBox;
class QProgressBar;
class QPushButton;

namespace qr5820::app {

class UpdaterDialog : public QDialog, public desktop::MainView {
    Q_OBJECT
public:
    // arguments: the whole command line, the program first, as the process received it.
    UpdaterDialog(LoaderLink& link, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                  const QStringList& arguments, Banner& banner, QWidget* parent = nullptr);

    // The start-up sequence; runs before the dialog is first shown.
    void OnInitDialog() { behaviour_.OnInitDialog(); }

    const UpdaterState& State() const { return behaviour_.State(); }
    bool Operating() const { return behaviour_.Operating(); }
    bool MaySessionEnd() const { return behaviour_.MaySessionEnd(); }

    // Handlers, public so that a test can drive them as the controls do.
    void OnWrite() { behaviour_.OnWrite(); }
    void OnPortSelected();
    void OnSpeedSelected();
    void OnSpecialSettings() { behaviour_.OnSpecialSettings(); }
    void OnAbout() { behaviour_.OnAbout(); }

    // desktop::MainView
    void SetTitle(const std::string& title) override;
    void SetText(desktop::MainControl control, const std::string& text) override;
    void SetEnabled(desktop::MainControl control, bool enabled) override;
    void SetVisible(desktop::MainControl control, bool visible) override;
    void SetDefaultButton(desktop::MainControl button) override;
    void FillList(desktop::MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) override;
    void SetCloseCommandEnabled(bool enabled) override;
    void FocusFirstControl() override;
    void HoldFocusOnWindow(bool hold) override;
    void SetWaitCursor(bool waiting) override;
    void ShowBanner(const desktop::BannerTexts& texts) override;
    void HideBanner() override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) override;
    void DiscardInput(desktop::InputKind kind) override;
    bool RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) override;
    void ShowAbout(const std::string& title, const std::string& productLine) override;
    void EndDialog() override;

protected:
    // Every way of closing the window ends in the behaviour's exit rules.
    void reject() override { behaviour_.OnCancel(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QWidget* Widget(desktop::MainControl control) const;

    Banner& banner_;
    std::array<QWidget*, desktop::kMainControlCount> controls_;
    QComboBox* portList_;
    QComboBox* speedList_;
    QProgressBar* progressBar_;
    QPushButton* exitButton_;
    // The control that had the focus when it was held on the window.
    QPointer<QWidget> focusBeforeHold_;
    desktop::MainDialogBehaviour behaviour_;
};

}  // namespace qr5820::app
