#include "app/qt_event_wait.h"

#include "update/worker_mailbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace qr5820::app {
namespace {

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

    void RequeueHeldBack() {
        for (auto& [receiver, event] : heldBack_)
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
        heldBack_.clear();
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const bool key = IsKeyEvent(event->type()), mouse = IsMouseEvent(event->type());
        if ((keys_ && key) || (mouse_ && mouse)) return true;
        if (!key && !mouse) return false;
        heldBack_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    bool keys_;
    bool mouse_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldBack_;
};

}  // namespace

void WaitForWorkerWithEvents(QObject& context, WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    // Should the context go, its pending calls go with it.
    mailbox.SetWakeUp([&context, &mailbox] {
        QMetaObject::invokeMethod(&context, [&mailbox] { mailbox.ProcessPending(); }, Qt::QueuedConnection);
    });
    // Messages sent before the wake-up was in place are waiting already.
    mailbox.ProcessPending();
    QEventLoop loop;
    while (!finished()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    mailbox.SetWakeUp(nullptr);
}

void DiscardQueuedInput(desktop::InputKind kind) {
    InputDiscarder discarder(kind == desktop::InputKind::Keyboard, kind == desktop::InputKind::Mouse);
    QCoreApplication::instance()->installEventFilter(&discarder);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&discarder);
    discarder.RequeueHeldBack();
}

}  // namespace qr5820::app
