#pragma once
// For programs that start the desktop program and wait for it to be usable (the start-up benchmark):
// with QR5820_READY_FD=N in the environment, "ready" is written to that inherited descriptor once
// the main window is on the screen and idle. Nothing happens without it.

class QWidget;

namespace qr5820::app {

void NoticeReadyWhenShown(QWidget& window);

}  // namespace qr5820::app
