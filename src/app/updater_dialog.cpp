/*
 * Builds the main window's widgets and puts them behind the behaviour's MainView calls. Those
 * calls pick a widget through controls_, indexed by MainControl. User actions go to behaviour_,
 * which in turn drives the controls, the banner, message boxes, the progress bar and the worker
 * wait through this class. Modal sub-dialogs (Special Settings, About) run on the stack from their
 * handlers. The About box also opens from the context menu and F1.
 */
#include "app/updater_dialog.h"

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/qt_event_wait.h"
#include "app/qt_message_box.h"
#include "app/special_settings_dialog.h"
#include "desktop/desktop_texts.h"

#include <QApplication>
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

using desktop::MainControl;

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

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    return button;
}

QComboBox* List(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    // Keeps the list wide enough for six characters even when it is empty.
    list->setMinimumContentsLength(6);
    return list;
}

// toStdString yields UTF-8, the form the behaviour takes its arguments in.
std::vector<std::string> Utf8Words(const QStringList& arguments) {
    std::vector<std::string> words;
    for (const QString& argument : arguments) words.push_back(argument.toStdString());
    return words;
}

}  // namespace

// The window flags give a title bar, system menu and close button and nothing more. The behaviour
// gets this dialog as its view.
UpdaterDialog::UpdaterDialog(LoaderLink& link, FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                             const QStringList& arguments, Banner& banner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      banner_(banner),
      portList_(List(this, "portList")),
      speedList_(List(this, "speedList")),
      progressBar_(new QProgressBar(this)),
      exitButton_(Button(this, "exitButton", "&Exit")),
      behaviour_(*this, link, image, embeddedFirmware, Utf8Words(arguments)) {
    setWindowIcon(AppIcon());
    BuildControls();
}

// Casts the enum to an index, so controls_ must hold one widget per MainControl in enum order.
QWidget* UpdaterDialog::Widget(MainControl control) const { return controls_[static_cast<int>(control)]; }

void UpdaterDialog::BuildControls() {
    progressBar_->setObjectName("progressBar");
    // The order below is the MainControl order that Widget indexes by; inserting or moving an
    // entry changes which widget every control name reaches.
    controls_ = {
        Button(this, "specialSettingsButton", "Special Settings"),  // SpecialSettings
        portList_,                                                   // PortList
        speedList_,                                                  // SpeedList
        ReadOnlyBox(this, "checksumBox"),                            // Checksum
        progressBar_,                                                // Progress
        Button(this, "writeButton", "&Write"),                      // Write
        exitButton_,                                                 // Exit
        ReadOnlyBox(this, "bootVersionBox"),                         // BootVersion
        ReadOnlyBox(this, "bootChecksumBox"),                        // BootChecksum
        Label(this, "bootVersionLabel", "Boot Version:"),            // BootVersionLabel
        Label(this, "bootChecksumLabel", "Boot Checksum:"),          // BootChecksumLabel
    };
    // static_cast is sound only because these two slots hold the buttons created above.
    auto* specialSettings = static_cast<QPushButton*>(Widget(MainControl::SpecialSettings));
    auto* write = static_cast<QPushButton*>(Widget(MainControl::Write));

    progressBar_->setTextVisible(false);
    // Starts with an empty bar until SetProgressRange and SetProgressPosition are called.
    progressBar_->reset();
    // Room for eight characters of version text; the checksums show four digits.
    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWW"));
    for (MainControl box : {MainControl::Checksum, MainControl::BootVersion, MainControl::BootChecksum})
        Widget(box)->setFixedWidth(boxWidth);

    // The arrangement of the window: lists on the left, checksum on the right, the bar across,
    // boot displays under it on the left, Write and Exit on the right.
    auto* grid = new QGridLayout(this);
    // Column 2 holds nothing and takes the spare width, which pushes columns 3 to 5 to the right
    // edge.
    grid->setColumnStretch(2, 1);
    grid->addWidget(specialSettings, 0, 3, 1, 2, Qt::AlignRight);
    grid->addWidget(Label(this, "comPortLabel", "Com Port:"), 1, 0);
    grid->addWidget(portList_, 1, 1);
    grid->addWidget(Label(this, "checksumLabel", "Checksum"), 1, 3);
    grid->addWidget(Widget(MainControl::Checksum), 1, 4);
    grid->addWidget(Label(this, "speedLabel", "Speed:"), 2, 0);
    grid->addWidget(speedList_, 2, 1);
    grid->addWidget(Label(this, "progressLabel", "Progress"), 3, 0, 1, 2);
    // The bar spans all six columns; its minimum width of 440 sets the window's width.
    grid->addWidget(progressBar_, 4, 0, 1, 6);
    grid->addWidget(Widget(MainControl::BootVersionLabel), 5, 0);
    grid->addWidget(Widget(MainControl::BootVersion), 5, 1, Qt::AlignLeft);
    grid->addWidget(write, 5, 4);
    grid->addWidget(exitButton_, 5, 5);
    grid->addWidget(Widget(MainControl::BootChecksumLabel), 6, 0);
    grid->addWidget(Widget(MainControl::BootChecksum), 6, 1, Qt::AlignLeft);
    // The window keeps the size its contents need and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    progressBar_->setMinimumWidth(440);

    setTabOrder(specialSettings, portList_);
    setTabOrder(portList_, speedList_);
    setTabOrder(speedList_, Widget(MainControl::Checksum));
    setTabOrder(Widget(MainControl::Checksum), write);
    setTabOrder(write, exitButton_);
    setTabOrder(exitButton_, Widget(MainControl::BootChecksum));
    setTabOrder(Widget(MainControl::BootChecksum), Widget(MainControl::BootVersion));

    connect(write, &QPushButton::clicked, this, &UpdaterDialog::OnWrite);
    // Exit is, through reject(), the cancel command.
    connect(exitButton_, &QPushButton::clicked, this, &UpdaterDialog::reject);
    connect(specialSettings, &QPushButton::clicked, this, &UpdaterDialog::OnSpecialSettings);
    // activated fires only on a user's choice, not on FillList's setCurrentIndex, so filling never
    // calls back into the behaviour.
    connect(portList_, &QComboBox::activated, this, &UpdaterDialog::OnPortSelected);
    connect(speedList_, &QComboBox::activated, this, &UpdaterDialog::OnSpeedSelected);
}

void UpdaterDialog::OnPortSelected() {
    // Invalid when no entry is current, an empty list for instance, and the behaviour is then not
    // called.
    const QVariant port = portList_->currentData();
    if (port.isValid()) behaviour_.OnPortSelected(port.toInt());
}

void UpdaterDialog::OnSpeedSelected() {
    const QVariant choice = speedList_->currentData();
    if (choice.isValid()) behaviour_.OnSpeedSelected(choice.toInt());
}

void UpdaterDialog::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

// Line edits and labels take text; for other controls the call does nothing.
void UpdaterDialog::SetText(MainControl control, const std::string& text) {
    QWidget* widget = Widget(control);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) box->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(QString::fromStdString(text));
}

// Widget() is indexed by the enum, so every MainControl reaches a widget here.
void UpdaterDialog::SetEnabled(MainControl control, bool enabled) { Widget(control)->setEnabled(enabled); }

void UpdaterDialog::SetVisible(MainControl control, bool visible) { Widget(control)->setVisible(visible); }

void UpdaterDialog::SetDefaultButton(MainControl button) {
    // Return on a focused button presses that button (the buttons keep the dialog's auto-default behaviour).
    if (auto* push = qobject_cast<QPushButton*>(Widget(button))) push->setDefault(true);
}

void UpdaterDialog::FillList(MainControl list, const std::vector<desktop::ListEntry>& entries, int selected) {
    auto* combo = qobject_cast<QComboBox*>(Widget(list));
    if (!combo) return;
    combo->clear();
    for (const desktop::ListEntry& entry : entries) {
        combo->addItem(QString::fromStdString(entry.text), entry.data);
        // The tooltip goes to the entry just added, index count() - 1; an empty tooltip leaves
        // none.
        if (!entry.tooltip.empty())
            combo->setItemData(combo->count() - 1, QString::fromStdString(entry.tooltip), Qt::ToolTipRole);
    }
    // The index is into the new entries, since clear() removed the old ones.
    combo->setCurrentIndex(selected);
}

void UpdaterDialog::SetCloseCommandEnabled(bool) {
    // The window manager's close button stays; reject() refuses while a Write runs.
}

void UpdaterDialog::FocusFirstControl() {
    // The first control of the tab order that takes input; a button is passed over, since with the
    // focus it would take Return and Space for itself. Left to itself the toolkit would pick Exit,
    // the default button, where a key pressed at once would ask to leave.
    for (QWidget* control = nextInFocusChain(); control != this; control = control->nextInFocusChain()) {
        // Disabled, hidden and non-tab-focus controls are skipped, so labels, the progress bar and
        // hidden boot displays never take the focus.
        if (control->isEnabled() && control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QPushButton*>(control)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void UpdaterDialog::HoldFocusOnWindow(bool hold) {
    if (hold) {
        // Recorded for the matching call with false; the two calls are meant to come in pairs.
        focusBeforeHold_ = focusWidget();
        // The window itself takes the focus from the control; a control that is disabled then has none to
        // hand on, and the window answers only Escape and Return, which ask nothing while a Write runs.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* control = focusBeforeHold_;
    focusBeforeHold_ = nullptr;
    // Unless the person has put it elsewhere meanwhile.
    if (control && control != this && focusWidget() == this && control->isEnabled() && control->isVisibleTo(this))
        control->setFocus(Qt::OtherFocusReason);
}

void UpdaterDialog::SetWaitCursor(bool waiting) {
    // The override cursor is a stack in Qt, so each true needs one false, or the wait cursor
    // stays.
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void UpdaterDialog::ShowBanner(const desktop::BannerTexts& texts) {
    BannerTexts shown;
    for (int i = 0; i < desktop::kBannerTextCount; ++i) shown[i] = QString::fromStdString(texts[i]);
    // Enabled first, since Show does nothing for a disabled banner.
    banner_.Enable(true);
    banner_.SetTexts(shown);
    // The dialog may still be hidden here, during start-up.
    banner_.Show(this);
}

void UpdaterDialog::HideBanner() { banner_.Hide(); }

BoxAnswer UpdaterDialog::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                        BoxButtons buttons) {
    return ShowQtMessageBox(*this, text, title, icon, buttons);
}

void UpdaterDialog::SetProgressRange(int maximum) { progressBar_->setRange(0, maximum); }

void UpdaterDialog::SetProgressPosition(int position) {
    if (position < 0) progressBar_->reset();
    else progressBar_->setValue(position);
}

void UpdaterDialog::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    // The dialog is the context, so pending worker calls are dropped if it is destroyed.
    WaitForWorkerWithEvents(*this, mailbox, finished);
}

void UpdaterDialog::DiscardInput(desktop::InputKind kind) { DiscardQueuedInput(kind); }

// Modal. True only when the Special Settings dialog was accepted, which happens only if its
// behaviour's OnSet agreed.
bool UpdaterDialog::RunSpecialSettings(desktop::SpecialSettingsBehaviour& settings) {
    SpecialSettingsDialog dialog(this, settings);
    return dialog.exec() == QDialog::Accepted;
}

void UpdaterDialog::ShowAbout(const std::string& title, const std::string& productLine) {
    // Modal; returns once the About box is closed.
    AboutDialog about(this, QString::fromStdString(title), QString::fromStdString(productLine));
    about.exec();
}

// Calls QDialog::reject by name, so the check this dialog's reject makes during a Write is not
// applied. finished then fires, and the application quits.
void UpdaterDialog::EndDialog() { QDialog::reject(); }

void UpdaterDialog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QString::fromLatin1(desktop::kAboutMenuText), this, &UpdaterDialog::OnAbout);
    // The menu runs modally at the pointer and OnAbout runs from within it.
    menu.exec(event->globalPos());
}

void UpdaterDialog::keyPressEvent(QKeyEvent* event) {
    // F1 opens About; every other key, Escape and Return included, keeps the dialog's normal
    // handling.
    if (event->key() == Qt::Key_F1) OnAbout();
    else QDialog::keyPressEvent(event);
}

}  // namespace qr5820::app
