/*
 * Implements the Write operation's front end on Qt widgets. Message boxes are modal QMessageBoxes
 * parented to the owner dialog, and progress goes straight to the given bar. Locking is handed to
 * the setLocked callback while operating_ is tracked for Operating(). WaitForWorker keeps the
 * thread's events flowing until the worker is done, and worker messages are handled on this thread
 * through queued calls. DiscardMessages flushes the event queue through a filter that drops one
 * kind of input and puts the other kind back afterwards.
 */
#include "app/qt_front_end.h"

#include "update/worker_mailbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace qr5820::app {
namespace {

QMessageBox::Icon IconFor(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return QMessageBox::NoIcon;
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators; such a value gets no icon.
    return QMessageBox::NoIcon;
}

bool IsKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool IsMouseEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// While the queue is emptied: eats the input events of the chosen kind and holds back the other
// input, which goes back into the queue afterwards, as if only the chosen kind had been removed.
class InputDiscarder : public QObject {
public:
    InputDiscarder(bool keys, bool mouse) : keys_(keys), mouse_(mouse) {}

    // Call only after the filter is removed, so the reposted events reach their receivers on a
    // later turn of the loop instead of being caught again; postEvent takes ownership of each
    // released event.
    void RequeueHeldBack() {
        for (auto& [receiver, event] : heldBack_)
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
        heldBack_.clear();
    }

protected:
    // Runs for every event of the thread while installed on the application. Returning true stops
    // delivery. Events that are not input pass through untouched.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const bool key = IsKeyEvent(event->type()), mouse = IsMouseEvent(event->type());
        if ((keys_ && key) || (mouse_ && mouse)) return true;
        if (!key && !mouse) return false;
        // A clone is stored, since the filtered event belongs to whoever is delivering it and is
        // gone once the filter returns.
        heldBack_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    bool keys_;
    bool mouse_;
    // QPointer lets RequeueHeldBack skip a receiver destroyed meanwhile; unique_ptr then frees its
    // event on clear().
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldBack_;
};

}  // namespace

QtFrontEnd::QtFrontEnd(QWidget& owner, QProgressBar& progressBar, std::function<void(bool, bool)> setLocked)
    : owner_(owner), progressBar_(progressBar), setLocked_(std::move(setLocked)) {}

BoxAnswer QtFrontEnd::ShowMessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                     BoxButtons buttons) {
    // Only OkCancel gets a Cancel button; every other choice shows Ok alone.
    const bool question = buttons == BoxButtons::OkCancel;
    QMessageBox box(IconFor(icon), QString::fromStdString(title), QString::fromStdString(text),
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, &owner_);
    box.setObjectName("messageBox");
    // Closing a question counts as Cancel.
    if (question) box.setEscapeButton(QMessageBox::Cancel);
    // exec() blocks in a modal loop; any result other than Ok, Escape on a question included,
    // comes back as Cancel.
    return box.exec() == QMessageBox::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

void QtFrontEnd::SetProgressRange(int maximum) { progressBar_.setRange(0, maximum); }

void QtFrontEnd::SetProgressPosition(int position) {
    if (position < 0) progressBar_.reset();
    else progressBar_.setValue(position);
}

// operating_ is set before the callback and cleared after it in UnlockControls, so Operating() is
// true for the whole time the controls are locked, including inside both callbacks.
void QtFrontEnd::LockControls(bool designerMode) {
    operating_ = true;
    setLocked_(true, designerMode);
}

void QtFrontEnd::UnlockControls(bool designerMode) {
    setLocked_(false, designerMode);
    operating_ = false;
}

void QtFrontEnd::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    // The owner is the context: should the dialog go, its pending calls go with it.
    mailbox.SetWakeUp([this, &mailbox] {
        // Queued on the owner, so ProcessPending always runs on this thread, never on the
        // worker's.
        QMetaObject::invokeMethod(&owner_, [&mailbox] { mailbox.ProcessPending(); }, Qt::QueuedConnection);
    });
    // Messages sent before the wake-up was in place are waiting already.
    mailbox.ProcessPending();
    QEventLoop loop;
    while (!finished()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    // The wake-up captures the mailbox by reference, so it is removed before the mailbox can leave
    // scope.
    mailbox.SetWakeUp(nullptr);
}

// -1 for either bound stands for that bound of the keyboard range, so (-1, -1) drops keys only. A
// kind is dropped when its range overlaps [first, last]. A range touching only the mouse range
// drops mouse input, while keys are held back and requeued. The result is always 0.
int QtFrontEnd::DiscardMessages(int first, int last) {
    if (first == -1) first = kKeyboardMessageFirst;
    if (last == -1) last = kKeyboardMessageLast;
    const bool keys = first <= kKeyboardMessageLast && last >= kKeyboardMessageFirst;
    const bool mouse = first <= kMouseMessageLast && last >= kMouseMessageFirst;
    InputDiscarder discarder(keys, mouse);
    QCoreApplication::instance()->installEventFilter(&discarder);
    // Posted events are delivered first, then the window system's pending events, all through the
    // filter.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&discarder);
    discarder.RequeueHeldBack();
    return 0;
}

}  // namespace qr5820::app
