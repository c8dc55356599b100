/*
 * Declares the Special Settings dialog, which is both a QDialog and the behaviour's
 * SpecialSettingsView. User actions go to the behaviour, and the behaviour sets the controls back
 * through the view calls.
 */
#pragma once
// The Special Settings dialog's Qt face; the rules and the values it edits are the behaviour's.

#include "desktop/special_settings_behaviour.h"
#include "desktop/special_settings_view.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qr5820::app {

// Both bases are needed: QDialog for the window, SpecialSettingsView for the calls the behaviour
// makes.
class SpecialSettingsDialog : public QDialog, public desktop::SpecialSettingsView {
    Q_OBJECT
public:
    SpecialSettingsDialog(QWidget* parent, desktop::SpecialSettingsBehaviour& behaviour);

    // Overridden so the behaviour fills the controls before the modal loop runs.
    int exec() override;

    // desktop::SpecialSettingsView
    void SetTitle(const std::string& title) override;
    void SetDefaultButton(desktop::SettingsControl button) override;
    void SetEnabled(desktop::SettingsControl control, bool enabled) override;
    void SetChecked(desktop::SettingsControl control, bool checked) override;
    void SetText(desktop::SettingsControl control, const std::string& text) override;
    void FillList(desktop::SettingsControl list, const std::vector<desktop::ListEntry>& entries,
                  int selected) override;
    std::optional<std::string> AskForFileName(const desktop::FileFilter& filter) override;
    BoxAnswer ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                             BoxButtons buttons) override;

protected:
    // Set: the behaviour may refuse it.
    void accept() override;

private:
    QWidget* Widget(desktop::SettingsControl control) const;

    // Held by reference, so the behaviour must outlive the dialog.
    desktop::SpecialSettingsBehaviour& behaviour_;
    // The widgets are children of the dialog and are deleted with it.
    QCheckBox* useFileBox_;
    QLineEdit* pathBox_;
    QPushButton* referButton_;
    QComboBox* normalSpeedList_;
    QComboBox* highSpeedList_;
    QPushButton* setButton_;
};

}  // namespace qr5820::app
