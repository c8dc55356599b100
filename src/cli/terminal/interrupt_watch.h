#pragma once
// The one place that takes the process's interrupts while writes run (on Linux SIGINT, SIGTERM and
// SIGHUP, but not one that was ignored when the program started, as under nohup; on Windows Ctrl+C,
// Ctrl+Break and the console closing). The system's handler only passes the
// interrupt on; one thread of the watch's own calls onInterrupt, which fans out to every Write.
// posix_interrupt_watch.cpp and win32_interrupt_watch.cpp implement it.

#include <functional>
#include <memory>

namespace qr5820 {

class InterruptWatch {
public:
    // Construct it on the thread that starts the writes, before it starts them.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    // Puts back the earlier handlers and ends the thread.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool ok() const { return watching_ != nullptr; }

private:
    struct Watching;
    std::unique_ptr<Watching> watching_;
};

}  // namespace qr5820
