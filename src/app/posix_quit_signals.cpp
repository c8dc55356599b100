#include "app/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qr5820::app {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// All that the handler may touch: the pipe's write end, or -1 while nobody listens.
std::atomic<int> quitPipe{-1};

void OnQuitSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = quitPipe.load();
    // A full pipe already holds a request: dropping this byte loses nothing.
    if (fd >= 0) [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::OnRequest);
    quitPipe.store(writeFd_);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (readFd_ < 0) return;
    for (int signal : kQuitSignals) std::signal(signal, SIG_DFL);
    quitPipe.store(-1);
    delete notifier_;
    ::close(readFd_);
    ::close(writeFd_);
}

void QuitSignals::OnRequest() {
    unsigned char bytes[16];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    requested_ = true;
    // Every running event loop returns, modal ones included, and none starts any more; no question
    // is asked, since nobody may be there to answer it.
    QCoreApplication::exit(0);
}

}  // namespace qr5820::app
