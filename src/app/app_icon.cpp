/*
 * Collects one resource PNG per listed size into a single icon, so Qt can pick the nearest size
 * for each use.
 */
#include "app/app_icon.h"

namespace qr5820::app {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/qr5820/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace qr5820::app
