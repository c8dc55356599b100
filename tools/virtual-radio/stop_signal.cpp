/*
 * Turns SIGTERM and SIGINT into a byte on a non-blocking pipe, so that waits can poll for a stop
 * alongside their other descriptors. The constructor makes the pipe and installs the handlers, and
 * the destructor restores the defaults before closing it. The other methods look at the read end
 * without reading from it, so a stop once written stays seen.
 */
#include "virtual-radio/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qr5820::virtual_radio {
namespace {

// A signal handler can reach nothing but globals; this one is set before the handlers are installed.
int gStopWriteFd = -1;

// Only write is called; errno is restored so the interrupted code sees its own. On a full pipe the
// byte is dropped, and the read end is already readable then.
extern "C" void OnStopSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(gStopWriteFd, &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets most interrupted system calls resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

StopSignal::StopSignal() {
    int fds[2];
    // Without the pipe no handlers are installed and Ready reports false.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    gStopWriteFd = writeFd_;
    SetHandler(OnStopSignal);
}

StopSignal::~StopSignal() {
    if (!Ready()) return;
    // Handlers go back to default first, so a late signal cannot write to a closed descriptor.
    SetHandler(SIG_DFL);
    gStopWriteFd = -1;
    close(readFd_);
    close(writeFd_);
}

bool StopSignal::Ready() const { return readFd_ >= 0; }

int StopSignal::Fd() const { return readFd_; }

bool StopSignal::Requested() const {
    pollfd fd{readFd_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

void StopSignal::Request() const {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(writeFd_, &byte, 1);
}

bool StopSignal::SleepFor(std::chrono::microseconds duration) const {
    return SleepUntil(std::chrono::steady_clock::now() + duration);
}

// ppoll sleeps with nanosecond precision and wakes early on a stop; after EINTR the time left is
// worked out again. A deadline already past returns at once, false only if a stop is pending.
bool StopSignal::SleepUntil(std::chrono::steady_clock::time_point deadline) const {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0) return !Requested();
        const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                            static_cast<long>(left.count() % 1'000'000'000)};
        pollfd fd{readFd_, POLLIN, 0};
        const int ready = ppoll(&fd, 1, &wait, nullptr);
        if (ready > 0) return false;
        if (ready < 0 && errno != EINTR) return !Requested();
    }
}

}  // namespace qr5820::virtual_radio
