// The main dialog's start-up: command-line words, the embedded image, the title, the banner
// during the port probe, and the enable and visibility rules.

#include "app/app_texts.h"
#include "app/updater_dialog.h"
#include "platform/port_details.h"
#include "platform/port_table.h"
#include "protocol/primitives.h"
#include "update/image_state.h"
#include "update/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qr5820::app {

void UpdaterDialog::OnInitDialog() {
    state_.speedChoice = kSpeedChoiceHigh;
    writeButton_->setEnabled(false);
    exitButton_->setEnabled(false);
    state_.highSpeedCode = 5;
    state_.normalSpeedCode = 4;
    state_.useUserFile = 0;
    state_.userFilePath.clear();

    ParseCommandLine();
    const bool firmwareValid = PrepareStartupImage();
    const QString title = QString::fromStdString(WindowTitle(state_, firmwareValid));
    setWindowTitle(title);

    banner_.Enable(true);
    banner_.SetTexts({title, QString::fromLatin1(kTextCheckingPorts)});
    banner_.Show(this);
    comPort_ = 0;
    FillPortList();
    banner_.Hide();

    specialSettingsButton_->setVisible(state_.designerMode == 1);
    writeButton_->setEnabled(firmwareValid);
    exitButton_->setEnabled(true);

    speedList_->clear();
    speedList_->addItem(QStringLiteral("High"), kSpeedChoiceHigh);
    if (state_.speedChoice == kSpeedChoiceHigh) speedList_->setCurrentIndex(speedList_->count() - 1);
    speedList_->addItem(QStringLiteral("Normal"), kSpeedChoiceNormal);
    if (state_.speedChoice == kSpeedChoiceNormal) speedList_->setCurrentIndex(speedList_->count() - 1);
    speedList_->setEnabled(portList_->isEnabled());
    FocusFirstControl();
}

void UpdaterDialog::FocusFirstControl() {
    // The first control of the tab order that takes input; a button is passed over, since with the
    // focus it would take Return and Space for itself. Left to itself the toolkit would pick Exit,
    // the default button, where a key pressed at once would ask to leave.
    for (QWidget* control = nextInFocusChain(); control != this; control = control->nextInFocusChain()) {
        if (control->isEnabled() && control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QPushButton*>(control)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void UpdaterDialog::ParseCommandLine() {
    state_.designerMode = 0;
    state_.bootCheck = 0;
    // The whole argument counts, in any letter case; anything else is ignored.
    for (qsizetype i = 1; i < arguments_.size(); ++i) {
        if (arguments_[i].compare(QLatin1String("set"), Qt::CaseInsensitive) == 0) {
            state_.designerMode = 1;
            ui_.ShowMessageBox(kTextDesignerVersion, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
        } else if (arguments_[i].compare(QLatin1String("boot"), Qt::CaseInsensitive) == 0) {
            state_.bootCheck = 1;
            ui_.ShowMessageBox(kTextBootCheckEnabled, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);
        }
    }
}

bool UpdaterDialog::PrepareStartupImage() {
    PreparedImage prepared;
    if (!LoadImageIntoState(state_, image_, ImageSource{embeddedFirmware_, {}, false}, prepared)) {
        ui_.ShowMessageBox(kTextInvalidFirmware, kTitleError, BoxIcon::None, BoxButtons::Ok);
        LinkClose(link_, nullptr);
        return false;
    }
    checksumBox_->setText(QString::fromStdString(ChecksumText(state_.mainChecksum)));
    if (state_.bootCheck == 1) {
        for (QWidget* boot : {static_cast<QWidget*>(bootVersionLabel_), static_cast<QWidget*>(bootChecksumLabel_),
                              static_cast<QWidget*>(bootVersionBox_), static_cast<QWidget*>(bootChecksumBox_)})
            boot->show();
        bootVersionBox_->setText(QString::fromLatin1(VersionText(state_.bootVersion).c_str()));
        bootChecksumBox_->setText(QString::fromStdString(ChecksumText(prepared.bootChecksum)));
    }
    return true;
}

void UpdaterDialog::FillPortList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int n = 1; n <= kHighestPortNumber; ++n) {
        // The port stays open between tries; the next number closes it.
        link_.SetPortNumber(n);
        if (!link_.SetOpen(1) || !link_.IsSerialPort()) continue;
        portList_->addItem(QString::asprintf("%d", n), n);
        portList_->setItemData(portList_->count() - 1,
                               QString::fromStdString(PortDetailsText(DescribePort(link_.DevicePath()))),
                               Qt::ToolTipRole);
        if (!portFound_ && comPort_ == 0) {
            portList_->setCurrentIndex(portList_->count() - 1);
            comPort_ = n;
            portFound_ = true;
        }
    }
    if (comPort_ != 0) OnPortSelected();
    if (!portFound_) portList_->setEnabled(false);
    // Keys pressed and clicks made while the probe held the thread are dropped, not acted on.
    ui_.DiscardMessages(kKeyboardMessageFirst, kKeyboardMessageLast);
    ui_.DiscardMessages(kMouseMessageFirst, kMouseMessageLast);
    QApplication::restoreOverrideCursor();
}

}  // namespace qr5820::app
