/*
 * Builds the Special Settings dialog's widgets and forwards each user action to the behaviour. The
 * behaviour in turn drives the widgets through the SpecialSettingsView calls, which pick a widget
 * by its SettingsControl. exec() lets the behaviour fill the controls before the modal loop
 * starts. Set goes through accept(), which closes only when the behaviour's OnSet agrees; Cancel
 * rejects at once.
 */
#include "app/special_settings_dialog.h"

#include "app/qt_message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qr5820::app {
namespace {

using desktop::SettingsControl;

QComboBox* SpeedList(QWidget* parent, const char* name) {
    // A selection-only list: typed characters pick an entry, they never stand as text of their own,
    // since only an entry carries a speed code.
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    return list;
}

}  // namespace

// The flags give a title bar, system menu and close button and nothing more. Every widget is
// parented to the dialog, which deletes them with itself.
SpecialSettingsDialog::SpecialSettingsDialog(QWidget* parent, desktop::SpecialSettingsBehaviour& behaviour)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      behaviour_(behaviour),
      useFileBox_(new QCheckBox(QStringLiteral("Use my Mot file"), this)),
      pathBox_(new QLineEdit(this)),
      referButton_(new QPushButton(QStringLiteral("Refer"), this)),
      normalSpeedList_(SpeedList(this, "normalSpeedList")),
      highSpeedList_(SpeedList(this, "highSpeedList")),
      setButton_(new QPushButton(QStringLiteral("Set"), this)) {
    setObjectName("specialSettingsDialog");
    useFileBox_->setObjectName("useFileBox");
    pathBox_->setObjectName("pathBox");
    // Read-only: the path changes only through SetText, when the behaviour has a file from Refer.
    pathBox_->setReadOnly(true);
    pathBox_->setMinimumWidth(300);
    referButton_->setObjectName("referButton");

    auto* hexFile = new QGroupBox(QStringLiteral("Hex file"), this);
    auto* hexLayout = new QGridLayout(hexFile);
    hexLayout->addWidget(useFileBox_, 0, 0, 1, 2);
    hexLayout->addWidget(pathBox_, 1, 0);
    hexLayout->addWidget(referButton_, 1, 1);

    auto* speeds = new QGridLayout;
    speeds->addWidget(new QLabel(QStringLiteral("Speed (Normal):"), this), 0, 0);
    speeds->addWidget(normalSpeedList_, 0, 1);
    speeds->addWidget(new QLabel(QStringLiteral("Speed (High):"), this), 1, 0);
    speeds->addWidget(highSpeedList_, 1, 1);
    speeds->setColumnStretch(2, 1);

    setButton_->setObjectName("setButton");
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName("cancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(setButton_);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hexFile);
    layout->addLayout(speeds);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked fires only on the user's click, not on SetChecked, so the behaviour is told only of
    // real toggles.
    connect(useFileBox_, &QCheckBox::clicked, this, [this] { behaviour_.OnToggleUserFile(); });
    connect(referButton_, &QPushButton::clicked, this, [this] { behaviour_.OnRefer(); });
    // activated fires only on a user's choice, not on FillList's setCurrentIndex, so filling a
    // list never calls back into the behaviour; the int is the data FillList stored with the
    // entry.
    connect(normalSpeedList_, &QComboBox::activated, this,
            [this] { behaviour_.OnNormalSpeedSelected(normalSpeedList_->currentData().toInt()); });
    connect(highSpeedList_, &QComboBox::activated, this,
            [this] { behaviour_.OnHighSpeedSelected(highSpeedList_->currentData().toInt()); });
    connect(setButton_, &QPushButton::clicked, this, &SpecialSettingsDialog::accept);
    // Cancel, like Escape and the close button, goes to reject() and bypasses the behaviour's
    // OnSet.
    connect(cancelButton, &QPushButton::clicked, this, &SpecialSettingsDialog::reject);
}

// The behaviour initialises the controls on every exec, so a dialog run twice starts from the
// behaviour's values each time.
int SpecialSettingsDialog::exec() {
    behaviour_.OnInitDialog(*this);
    return QDialog::exec();
}

// Maps each SettingsControl to its widget; a value outside the enum gives null.
QWidget* SpecialSettingsDialog::Widget(SettingsControl control) const {
    switch (control) {
        case SettingsControl::UseUserFile: return useFileBox_;
        case SettingsControl::Path: return pathBox_;
        case SettingsControl::Refer: return referButton_;
        case SettingsControl::NormalSpeedList: return normalSpeedList_;
        case SettingsControl::HighSpeedList: return highSpeedList_;
        case SettingsControl::Set: return setButton_;
    }
    return nullptr;
}

void SpecialSettingsDialog::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void SpecialSettingsDialog::SetDefaultButton(SettingsControl button) {
    // Return on a focused button presses that button instead.
    if (auto* push = qobject_cast<QPushButton*>(Widget(button))) push->setDefault(true);
}

// Does not check for null, unlike the calls below that cast.
void SpecialSettingsDialog::SetEnabled(SettingsControl control, bool enabled) { Widget(control)->setEnabled(enabled); }

void SpecialSettingsDialog::SetChecked(SettingsControl control, bool checked) {
    // The cast yields null for a control that is not a check box, so such a call does nothing.
    if (auto* box = qobject_cast<QCheckBox*>(Widget(control))) box->setChecked(checked);
}

void SpecialSettingsDialog::SetText(SettingsControl control, const std::string& text) {
    if (auto* box = qobject_cast<QLineEdit*>(Widget(control))) box->setText(QString::fromStdString(text));
}

void SpecialSettingsDialog::FillList(SettingsControl list, const std::vector<desktop::ListEntry>& entries,
                                     int selected) {
    auto* combo = qobject_cast<QComboBox*>(Widget(list));
    if (!combo) return;
    // The old entries go first, so a refill never adds to them; selected indexes the new entries.
    combo->clear();
    for (const desktop::ListEntry& entry : entries) combo->addItem(QString::fromStdString(entry.text), entry.data);
    combo->setCurrentIndex(selected);
}

// Opens a modal chooser for one existing file. Cancel or an empty selection gives nullopt;
// otherwise the first selected path comes back as UTF-8.
std::optional<std::string> SpecialSettingsDialog::AskForFileName(const desktop::FileFilter& filter) {
    QFileDialog chooser(this);
    chooser.setObjectName("referFileDialog");
    // The caption carries its pattern, as the toolkit expects a filter to.
    chooser.setNameFilter(QString::fromUtf8(filter.caption));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return chooser.selectedFiles().constFirst().toStdString();
}

BoxAnswer SpecialSettingsDialog::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                                BoxButtons buttons) {
    return ShowQtMessageBox(*this, text, title, icon, buttons);
}

void SpecialSettingsDialog::accept() {
    // Return and Set both arrive here. When OnSet returns false the dialog stays open with its
    // current values.
    if (behaviour_.OnSet()) QDialog::accept();
}

}  // namespace qr5820::app
