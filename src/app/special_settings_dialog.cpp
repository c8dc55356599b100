#include "app/special_settings_dialog.h"

#include "app/app_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qr5820::app {
namespace {

struct SpeedRow {
    const char* text;
    int32_t code;
};

// Both lists offer every speed code, slowest first.
constexpr SpeedRow kSpeedTable[] = {
    {"19200", 1}, {"38400", 2}, {"57600", 3}, {"115200", 4}, {"230400", 5}, {"460800", 6}, {"921600", 7},
};

QComboBox* SpeedList(QWidget* parent, const char* name) {
    // A selection-only list: typed characters pick an entry, they never stand as text of their own,
    // since only an entry carries a speed code.
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    return list;
}

}  // namespace

SpecialSettingsDialog::SpecialSettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      useFileBox_(new QCheckBox(QStringLiteral("Use my Mot file"), this)),
      pathBox_(new QLineEdit(this)),
      referButton_(new QPushButton(QStringLiteral("Refer"), this)),
      normalSpeedList_(SpeedList(this, "normalSpeedList")),
      highSpeedList_(SpeedList(this, "highSpeedList")) {
    setObjectName("specialSettingsDialog");
    setWindowTitle(QStringLiteral("Special Settings"));
    useFileBox_->setObjectName("useFileBox");
    pathBox_->setObjectName("pathBox");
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

    auto* setButton = new QPushButton(QStringLiteral("Set"), this);
    setButton->setObjectName("setButton");
    // Set is the default button; Return on a focused button presses that button instead.
    setButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName("cancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(setButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hexFile);
    layout->addLayout(speeds);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(useFileBox_, &QCheckBox::clicked, this, &SpecialSettingsDialog::OnToggleUserFile);
    connect(referButton_, &QPushButton::clicked, this, &SpecialSettingsDialog::OnRefer);
    connect(normalSpeedList_, &QComboBox::activated, this,
            [this] { normalSpeedCode = normalSpeedList_->currentData().toInt(); });
    connect(highSpeedList_, &QComboBox::activated, this,
            [this] { highSpeedCode = highSpeedList_->currentData().toInt(); });
    connect(setButton, &QPushButton::clicked, this, &SpecialSettingsDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &SpecialSettingsDialog::reject);
}

int SpecialSettingsDialog::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void SpecialSettingsDialog::OnInitDialog() {
    EnableFileControls(useUserFile != 0);
    useFileBox_->setChecked(useUserFile != 0);
    // The path box starts empty every time, whatever path the settings hold.
    pathBox_->clear();
    normalSpeedList_->clear();
    highSpeedList_->clear();
    normalSpeedList_->setCurrentIndex(-1);
    for (const SpeedRow& row : kSpeedTable) {
        normalSpeedList_->addItem(QString::fromLatin1(row.text), row.code);
        if (row.code == normalSpeedCode) normalSpeedList_->setCurrentIndex(normalSpeedList_->count() - 1);
        highSpeedList_->addItem(QString::fromLatin1(row.text), row.code);
        if (row.code == highSpeedCode) highSpeedList_->setCurrentIndex(highSpeedList_->count() - 1);
    }
    // A code outside the table leaves its list without a selection.
    if (normalSpeedCode < 1 || normalSpeedCode > 7) normalSpeedList_->setCurrentIndex(-1);
    if (highSpeedCode < 1 || highSpeedCode > 7) highSpeedList_->setCurrentIndex(-1);
}

void SpecialSettingsDialog::EnableFileControls(bool enabled) {
    pathBox_->setEnabled(enabled);
    referButton_->setEnabled(enabled);
}

void SpecialSettingsDialog::OnToggleUserFile() {
    // The setting leads; the check box has toggled itself on the same click.
    useUserFile = 1 - useUserFile;
    EnableFileControls(useUserFile == 1);
}

void SpecialSettingsDialog::OnRefer() {
    QFileDialog chooser(this);
    chooser.setObjectName("referFileDialog");
    chooser.setNameFilter(QString::fromLatin1(kSrecFileFilter));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    userFilePath = chooser.selectedFiles().constFirst();
    pathBox_->setText(userFilePath);
}

void SpecialSettingsDialog::accept() {
    if (useUserFile == 1 && pathBox_->text().isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kTitleInputError),
                        QString::fromLatin1(kTextMustInputFileName), QMessageBox::Ok, this);
        box.setObjectName("messageBox");
        box.exec();
        return;
    }
    QDialog::accept();
}

}  // namespace qr5820::app
