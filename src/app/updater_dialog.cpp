#include "app/updater_dialog.h"

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/app_texts.h"
#include "app/special_settings_dialog.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/special_settings.h"
#include "update/write_operation.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace qr5820::app {
namespace {

QLineEdit* ReadOnlyBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

UpdaterDialog::UpdaterDialog(LoaderLink& link, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                             QStringList arguments, Banner& banner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      link_(link),
      image_(image),
      embeddedFirmware_(embeddedFirmware),
      arguments_(std::move(arguments)),
      banner_(banner),
      specialSettingsButton_(new QPushButton(QStringLiteral("Special Settings"), this)),
      portList_(new QComboBox(this)),
      speedList_(new QComboBox(this)),
      checksumBox_(ReadOnlyBox(this, "checksumBox")),
      progressBar_(new QProgressBar(this)),
      writeButton_(new QPushButton(QStringLiteral("&Write"), this)),
      exitButton_(new QPushButton(QStringLiteral("&Exit"), this)),
      bootVersionLabel_(Label(this, "bootVersionLabel", "Boot Version:")),
      bootChecksumLabel_(Label(this, "bootChecksumLabel", "Boot Checksum:")),
      bootVersionBox_(ReadOnlyBox(this, "bootVersionBox")),
      bootChecksumBox_(ReadOnlyBox(this, "bootChecksumBox")),
      ui_(*this, *progressBar_, [this](bool locked, bool designerMode) { SetControlsLocked(locked, designerMode); }),
      updater_(state_, link_, ui_) {
    setWindowTitle(QStringLiteral("Updater for QR-5820"));
    setWindowIcon(AppIcon());
    BuildControls();
}

void UpdaterDialog::BuildControls() {
    specialSettingsButton_->setObjectName("specialSettingsButton");
    portList_->setObjectName("portList");
    speedList_->setObjectName("speedList");
    progressBar_->setObjectName("progressBar");
    writeButton_->setObjectName("writeButton");
    exitButton_->setObjectName("exitButton");

    progressBar_->setTextVisible(false);
    progressBar_->reset();
    // Exit is the default button and, through reject(), the cancel command. Return on a focused
    // button presses that button (the buttons keep the dialog's auto-default behaviour).
    exitButton_->setDefault(true);
    specialSettingsButton_->hide();
    for (QWidget* boot : {static_cast<QWidget*>(bootVersionLabel_), static_cast<QWidget*>(bootChecksumLabel_),
                          static_cast<QWidget*>(bootVersionBox_), static_cast<QWidget*>(bootChecksumBox_)})
        boot->hide();
    for (QComboBox* list : {portList_, speedList_}) list->setMinimumContentsLength(6);
    // Room for eight characters of version text; the checksums show four digits.
    const int boxWidth = checksumBox_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWW"));
    for (QLineEdit* box : {checksumBox_, bootVersionBox_, bootChecksumBox_}) box->setFixedWidth(boxWidth);

    // The arrangement of the window: lists on the left, checksum on the right, the bar across,
    // boot displays under it on the left, Write and Exit on the right.
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(2, 1);
    grid->addWidget(specialSettingsButton_, 0, 3, 1, 2, Qt::AlignRight);
    grid->addWidget(Label(this, "comPortLabel", "Com Port:"), 1, 0);
    grid->addWidget(portList_, 1, 1);
    grid->addWidget(Label(this, "checksumLabel", "Checksum"), 1, 3);
    grid->addWidget(checksumBox_, 1, 4);
    grid->addWidget(Label(this, "speedLabel", "Speed:"), 2, 0);
    grid->addWidget(speedList_, 2, 1);
    grid->addWidget(Label(this, "progressLabel", "Progress"), 3, 0, 1, 2);
    grid->addWidget(progressBar_, 4, 0, 1, 6);
    grid->addWidget(bootVersionLabel_, 5, 0);
    grid->addWidget(bootVersionBox_, 5, 1, Qt::AlignLeft);
    grid->addWidget(writeButton_, 5, 4);
    grid->addWidget(exitButton_, 5, 5);
    grid->addWidget(bootChecksumLabel_, 6, 0);
    grid->addWidget(bootChecksumBox_, 6, 1, Qt::AlignLeft);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    progressBar_->setMinimumWidth(440);

    setTabOrder(specialSettingsButton_, portList_);
    setTabOrder(portList_, speedList_);
    setTabOrder(speedList_, checksumBox_);
    setTabOrder(checksumBox_, writeButton_);
    setTabOrder(writeButton_, exitButton_);
    setTabOrder(exitButton_, bootChecksumBox_);
    setTabOrder(bootChecksumBox_, bootVersionBox_);

    connect(writeButton_, &QPushButton::clicked, this, &UpdaterDialog::OnWrite);
    connect(exitButton_, &QPushButton::clicked, this, &UpdaterDialog::reject);
    connect(specialSettingsButton_, &QPushButton::clicked, this, &UpdaterDialog::OnSpecialSettings);
    connect(portList_, &QComboBox::activated, this, &UpdaterDialog::OnPortSelected);
    connect(speedList_, &QComboBox::activated, this, &UpdaterDialog::OnSpeedSelected);
}

void UpdaterDialog::SetControlsLocked(bool locked, bool designerMode) {
    for (QWidget* control : {static_cast<QWidget*>(writeButton_), static_cast<QWidget*>(exitButton_),
                             static_cast<QWidget*>(portList_), static_cast<QWidget*>(speedList_)})
        control->setEnabled(!locked);
    if (designerMode) specialSettingsButton_->setEnabled(!locked);
}

void UpdaterDialog::OnWrite() { qr5820::OnWrite(updater_); }

void UpdaterDialog::OnPortSelected() {
    const QVariant port = portList_->currentData();
    if (port.isValid()) link_.SetPortNumber(port.toInt());
}

void UpdaterDialog::OnSpeedSelected() { state_.speedChoice = speedList_->currentData().toInt(); }

void UpdaterDialog::OnSpecialSettings() {
    if (state_.designerMode != 1) return;
    SpecialSettingsDialog settings(this);
    settings.normalSpeedCode = state_.normalSpeedCode;
    settings.highSpeedCode = state_.highSpeedCode;
    settings.useUserFile = state_.useUserFile;
    settings.userFilePath = QString::fromStdString(state_.userFilePath);
    if (settings.exec() != QDialog::Accepted) return;

    const SpecialSettings chosen{settings.normalSpeedCode, settings.highSpeedCode, settings.useUserFile,
                                 settings.userFilePath.toStdString()};
    if (chosen.useUserFile != 0) {
        writeButton_->setEnabled(false);
        exitButton_->setEnabled(false);
    }
    const SpecialSettingsResult result = ApplySpecialSettings(updater_, image_, chosen);
    if (!result.reloaded) return;
    setWindowTitle(QString::fromStdString(result.title));
    if (!result.checksumText.empty()) checksumBox_->setText(QString::fromStdString(result.checksumText));
    // The boot displays follow the firmware that a Write would now send.
    if (result.valid && state_.bootCheck == 1) {
        bootVersionBox_->setText(QString::fromLatin1(VersionText(state_.bootVersion).c_str()));
        bootChecksumBox_->setText(QString::fromStdString(result.bootChecksumText));
    }
    writeButton_->setEnabled(result.valid);
    exitButton_->setEnabled(true);
}

void UpdaterDialog::OnAbout() {
    if (Operating()) return;
    AboutDialog about(this);
    about.exec();
}

void UpdaterDialog::reject() {
    // Exit is disabled while the dialog starts or a Write runs: then nothing closes the window.
    if (Operating() || !exitButton_->isEnabled()) return;
    if (ui_.ShowMessageBox(kTextExitQuestion, kTitleConfirmation, BoxIcon::Question, BoxButtons::OkCancel) ==
        BoxAnswer::Ok)
        QDialog::reject();
}

void UpdaterDialog::contextMenuEvent(QContextMenuEvent* event) {
    if (Operating()) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About QR-5820_Updater..."), this, &UpdaterDialog::OnAbout);
    menu.exec(event->globalPos());
}

void UpdaterDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) OnAbout();
    else QDialog::keyPressEvent(event);
}

}  // namespace qr5820::app
