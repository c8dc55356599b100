#include "app/ready_notice.h"

#include <QFile>
#include <QTimer>
#include <QWidget>

namespace qr5820::app {

void NoticeReadyWhenShown(QWidget& window) {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("QR5820_READY_FD", &ok);
    if (!ok || fd < 0) return;
    // A zero timer fires once the event loop is idle, after the window's first paint.
    QTimer::singleShot(0, &window, [fd] {
        QFile notice;
        if (notice.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered)) notice.write("ready\n");
    });
}

}  // namespace qr5820::app
