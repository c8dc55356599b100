#include "virtual-radio/vanish_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qr5820::virtual_radio {
namespace {

// A signal handler can reach nothing but globals; both are set before the handler is installed.
int gMaster = -1;
int gNothing = -1;  // /dev/null, put in the master's place so that its number is never reused meanwhile

extern "C" void OnVanishSignal(int) {
    const int savedErrno = errno;
    // dup2 closes the master (the last reference to it) in the same step; both calls are async-signal-safe.
    dup2(gNothing, gMaster);
    raise(SIGTERM);
    errno = savedErrno;
}

}  // namespace

VanishSignal::VanishSignal(int master) {
    gNothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    gMaster = master;
    if (gNothing < 0 || gMaster < 0) return;
    struct sigaction action {};
    action.sa_handler = OnVanishSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

VanishSignal::~VanishSignal() {
    signal(SIGUSR1, SIG_DFL);
    if (gNothing >= 0) close(gNothing);
    gNothing = gMaster = -1;
}

}  // namespace qr5820::virtual_radio
