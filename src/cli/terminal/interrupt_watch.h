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
    // Construct it on the thread that starts the writes, before it starts them. onTypedEcho, when given, is
    // called first for SIGINT while stderr is a terminal that echoes control characters (on Linux): a Ctrl-C
    // typed there shows as "^C" where the cursor was, and onTypedEcho ends that line, so that what follows
    // starts on a line of its own.
    explicit InterruptWatch(std::function<void()> onInterrupt, std::function<void()> onTypedEcho = {});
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
