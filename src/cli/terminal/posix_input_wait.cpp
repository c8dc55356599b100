#include "cli/terminal/input_wait.h"

#include <poll.h>

namespace qr5820 {

bool InputReady(std::FILE* in, int ms) {
    pollfd pfd{fileno(in), POLLIN, 0};
    // A signal that wakes the poll counts as nothing typed yet.
    return poll(&pfd, 1, ms) > 0;
}

std::FILE* OpenTerminalForQuestions() { return std::fopen("/dev/tty", "we"); }

}  // namespace qr5820
