#pragma once
// The window's thread waiting for a worker: it goes on handling the window's messages, and each
// message of the worker's mailbox arrives as a posted window message, handled before the worker
// goes on.

#include "desktop/main_view.h"

#include <windows.h>

#include <functional>

namespace qr5820 {
class WorkerMailbox;
}

namespace qr5820::winapp {

class WorkerWait {
public:
    // Posted to the dialog when the mailbox holds a message; the dialog hands it to OnWake.
    static constexpr UINT kWakeMessage = WM_APP + 1;

    // Runs the dialog's messages until finished() holds.
    void Run(HWND dialog, WorkerMailbox& mailbox, const std::function<bool()>& finished);
    void OnWake();

private:
    WorkerMailbox* waitingFor_ = nullptr;
};

// Removes the queued keyboard or mouse messages without acting on them.
void DiscardQueuedInput(desktop::InputKind kind);

}  // namespace qr5820::winapp
