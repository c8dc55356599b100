#pragma once
// The one place that handles SIGINT, SIGTERM and SIGHUP while writes run. The handler only writes the
// signal number into a pipe; one thread reads it and calls onInterrupt, which fans out to every Write.

#include <csignal>
#include <functional>
#include <thread>

namespace qr5820 {

class InterruptWatch {
public:
    // Construct it on the thread that starts the writes, before it starts them.
    explicit InterruptWatch(std::function<void()> onInterrupt);
    // Puts back the earlier handlers and ends the thread.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool ok() const { return readFd_ >= 0; }

private:
    void Run();

    std::function<void()> onInterrupt_;
    int readFd_ = -1;
    int writeFd_ = -1;
    sigset_t savedMask_{};
    std::thread thread_;
};

}  // namespace qr5820
