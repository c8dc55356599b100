#include "cli/terminal/interrupt_watch.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace qr5820 {
namespace {

// The console calls its handler on a thread of its own; the handler only counts the interrupt in.
std::atomic<HANDLE> interrupts{nullptr};

// After a close, log-off or shut-down event the system ends the process once this returns, whatever it says.
BOOL WINAPI OnConsoleEvent(DWORD) {
    const HANDLE semaphore = interrupts.load();
    if (!semaphore) return FALSE;
    ReleaseSemaphore(semaphore, 1, nullptr);
    return TRUE;
}

}  // namespace

struct InterruptWatch::Watching {
    std::function<void()> onInterrupt;
    HANDLE semaphore = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void Run() {
        while (WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0 && !stopping.load()) onInterrupt();
    }
};

// The console shows nothing for a Ctrl+C that a program handles: onTypedEcho has no line to end here.
InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, std::function<void()>) {
    const HANDLE semaphore = CreateSemaphoreA(nullptr, 0, LONG_MAX, nullptr);
    if (!semaphore) return;
    watching_ = std::make_unique<Watching>();
    Watching& w = *watching_;
    w.onInterrupt = std::move(onInterrupt);
    w.semaphore = semaphore;
    interrupts.store(semaphore);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    w.thread = std::thread([&w] { w.Run(); });
}

InterruptWatch::~InterruptWatch() {
    if (!watching_) return;
    Watching& w = *watching_;
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    interrupts.store(nullptr);
    w.stopping.store(true);
    ReleaseSemaphore(w.semaphore, 1, nullptr);
    w.thread.join();
    CloseHandle(w.semaphore);
}

}  // namespace qr5820
