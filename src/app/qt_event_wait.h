#pragma once
// Waiting for a worker while the toolkit's events flow, and dropping input queued meanwhile.

#include <functional>

class QObject;

namespace qr5820 {
class WorkerMailbox;
}

namespace qr5820::app {

// Runs a local event loop, so the windows stay painted, until finished() holds; each worker message
// reaches this thread as a queued call on `context` while the worker waits for it to be handled.
void WaitForWorkerWithEvents(QObject& context, WorkerMailbox& mailbox, const std::function<bool()>& finished);

// Drops queued keyboard (0x100..0x108) or mouse (0x200..0x209) input; other events are handled.
void DiscardQueuedInput(int first, int last);

}  // namespace qr5820::app
