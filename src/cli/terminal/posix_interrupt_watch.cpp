#include "cli/terminal/interrupt_watch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <termios.h>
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

// A signal ignored when the program started stays ignored, as POSIX programs do: `nohup` and shells that
// run a job with SIGINT ignored mean that nobody may stop it that way.
bool IgnoredAtStart(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The terminal on stderr echoes what is typed, control characters as ^C.
bool StderrEchoesControlCharacters() {
    termios settings{};
    return isatty(STDERR_FILENO) && tcgetattr(STDERR_FILENO, &settings) == 0 &&
           (settings.c_lflag & (ECHO | ECHOCTL)) == (ECHO | ECHOCTL);
}

}  // namespace

struct InterruptWatch::Watching {
    std::function<void()> onInterrupt;
    std::function<void()> onTypedEcho;
    int readFd = -1;
    int writeFd = -1;
    sigset_t savedMask{};
    sigset_t watched{};  // the signals this watch took over
    struct sigaction savedActions[std::size(kWatchedSignals)] {};
    std::thread thread;

    void Run() {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(readFd, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == kStopWatching) return;
            if (byte == SIGINT && onTypedEcho && StderrEchoesControlCharacters()) onTypedEcho();
            onInterrupt();
        }
    }
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, std::function<void()> onTypedEcho) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    watching_ = std::make_unique<Watching>();
    Watching& w = *watching_;
    w.onInterrupt = std::move(onInterrupt);
    w.onTypedEcho = std::move(onTypedEcho);
    w.readFd = fds[0];
    w.writeFd = fds[1];
    signalPipe.store(w.writeFd);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t& watched = w.watched;
    sigemptyset(&watched);
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) {
        if (IgnoredAtStart(kWatchedSignals[i])) continue;
        sigaction(kWatchedSignals[i], &action, &w.savedActions[i]);
        sigaddset(&watched, kWatchedSignals[i]);
    }
    // Only the watching thread takes the signals: an interrupted poll or read in a Write would look like
    // a failure of the line. Threads started later (the Writes, their workers) inherit the blocked mask.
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
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
        if (sigismember(&w.watched, kWatchedSignals[i])) sigaction(kWatchedSignals[i], &w.savedActions[i], nullptr);
    signalPipe.store(-1);
    const unsigned char stop = kStopWatching;
    [[maybe_unused]] ssize_t n = ::write(w.writeFd, &stop, 1);
    w.thread.join();
    ::close(w.readFd);
    ::close(w.writeFd);
}

}  // namespace qr5820
