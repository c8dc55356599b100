#pragma once
// Waiting for a worker while the toolkit's events flow, and dropping input queued meanwhile.

#include "desktop/main_view.h"

#include <functional>

class QObject;

namespace qr5820 {
class WorkerMailbox;
}

namespace qr5820::app {

// Runs a local event loop, so the windows stay painted, until finished() holds; each worker message
// reaches this thread as a queued call on `context` while the worker waits for it to be handled.
void WaitForWorkerWithEvents(QObject& context, WorkerMailbox& mailbox, const std::function<bool()>& finished);

// Drops the queued key or mouse (and touch) events; other events are handled.
void DiscardQueuedInput(desktop::InputKind kind);

}  // namespace qr5820::app
