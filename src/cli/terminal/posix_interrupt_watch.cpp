#include "cli/terminal/interrupt_watch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace qr5820 {
namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kStopWatching = 0;

// The only process-wide variable of the interrupt path: a signal handler can reach nothing else.
// Set before the handlers are installed and cleared after they are removed.
std::atomic<int> signalPipe{-1};

void OnSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = signalPipe.load();
    if (fd >= 0) [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

struct InterruptWatch::Watching {
    std::function<void()> onInterrupt;
    sigset_t watched{};  // the signals taken: those not ignored when the program started
    int readFd = -1;
    int writeFd = -1;
    sigset_t savedMask{};
    std::thread thread;

    void Run() {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(readFd, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == kStopWatching) return;
            onInterrupt();
        }
    }
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    watching_ = std::make_unique<Watching>();
    Watching& w = *watching_;
    w.onInterrupt = std::move(onInterrupt);
    w.readFd = fds[0];
    w.writeFd = fds[1];
    signalPipe.store(w.writeFd);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal ignored when the program started (nohup, a shell's background job) stays ignored: nobody
    // can send it on purpose.
    sigemptyset(&w.watched);
    for (int signal : kWatchedSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
        sigaddset(&w.watched, signal);
    }
    // Only the watching thread takes the signals: an interrupted poll or read in a Write would look like
    // a failure of the line. Threads started later (the Writes, their workers) inherit the blocked mask.
    const sigset_t watched = w.watched;
    pthread_sigmask(SIG_BLOCK, &watched, &w.savedMask);
    w.thread = std::thread([&w, watched] {
        pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
        w.Run();
    });
}

InterruptWatch::~InterruptWatch() {
    if (!watching_) return;
    Watching& w = *watching_;
    // An interrupt still pending when the writes have ended means nothing; drop it rather than die of it.
    for (int signal : kWatchedSignals)
        if (sigismember(&w.watched, signal)) std::signal(signal, SIG_IGN);
    pthread_sigmask(SIG_SETMASK, &w.savedMask, nullptr);
    for (int signal : kWatchedSignals)
        if (sigismember(&w.watched, signal)) std::signal(signal, SIG_DFL);
    signalPipe.store(-1);
    const unsigned char stop = kStopWatching;
    [[maybe_unused]] ssize_t n = ::write(w.writeFd, &stop, 1);
    w.thread.join();
    ::close(w.readFd);
    ::close(w.writeFd);
}

}  // namespace qr5820
