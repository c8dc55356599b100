#include "winapp/win32_worker_wait.h"

#include "update/worker_mailbox.h"

namespace qr5820::winapp {

void WorkerWait::Run(HWND dialog, WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    waitingFor_ = &mailbox;
    mailbox.SetWakeUp([dialog] { PostMessageW(dialog, kWakeMessage, 0, 0); });
    // Messages sent before the wake-up was in place are waiting already.
    mailbox.ProcessPending();
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (!finished()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit request waits for the worker; the worker cannot be left behind.
            if (got == 0) {
                quit = true;
                quitCode = msg.wParam;
            }
            continue;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    mailbox.SetWakeUp(nullptr);
    // A wake-up still on its way finds nothing to handle.
    waitingFor_ = nullptr;
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void WorkerWait::OnWake() {
    if (waitingFor_) waitingFor_->ProcessPending();
}

void DiscardQueuedInput(desktop::InputKind kind) {
    // WM_KEYDOWN..0x108 (the keyboard range of older headers' WM_KEYLAST) and WM_MOUSEMOVE..WM_MBUTTONDBLCLK.
    const bool keyboard = kind == desktop::InputKind::Keyboard;
    const UINT first = keyboard ? WM_KEYFIRST : WM_MOUSEFIRST;
    const UINT last = keyboard ? 0x0108 : WM_MBUTTONDBLCLK;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
    }
}

}  // namespace qr5820::winapp
