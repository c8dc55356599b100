#include "app/ready_notice.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace qr5820::app {
namespace {

// Waits for the window's first paint, then writes the notice once the events after it are handled.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, int fd) : QObject(&window), fd_(fd) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QFile notice;
                if (notice.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered)) notice.write("ready\n");
                deleteLater();
            });
        }
        return false;
    }

private:
    int fd_;
};

}  // namespace

void NoticeReadyWhenShown(QWidget& window) {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("QR5820_READY_FD", &ok);
    if (ok && fd >= 0) new FirstPaintWatcher(window, fd);
}

}  // namespace qr5820::app
