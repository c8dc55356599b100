#pragma once
// Designer mode's settings: an S-record file of the user's in place of the embedded firmware, and
// the speed codes behind "Normal" and "High". It edits copies; the caller takes them back on Set.

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qr5820::app {

class SpecialSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpecialSettingsDialog(QWidget* parent);

    // Set by the caller before exec(); read back after a run that ended with Set (Accepted).
    int32_t highSpeedCode = 0;
    int32_t normalSpeedCode = 0;
    int32_t useUserFile = 0;
    QString userFilePath;

    int exec() override;

protected:
    // Set: refused with a file chosen but no path given.
    void accept() override;

private:
    void OnInitDialog();
    void OnToggleUserFile();
    void OnRefer();
    void EnableFileControls(bool enabled);

    QCheckBox* useFileBox_;
    QLineEdit* pathBox_;
    QPushButton* referButton_;
    QComboBox* normalSpeedList_;
    QComboBox* highSpeedList_;
};

}  // namespace qr5820::app
