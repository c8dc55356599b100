/*
 * Switches a terminal to key-at-a-time input without echo for PosixKeyInput, which polls for one
 * byte per call and puts the saved settings back when destroyed.
 */
#include "cli/terminal/key_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace qr5820 {
namespace {

class PosixKeyInput final : public KeyInput {
public:
    PosixKeyInput(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    // Puts back exactly the settings Open read before it changed them.
    ~PosixKeyInput() override { tcsetattr(fd_, TCSANOW, &saved_); }

    int Next(int ms) override {
        pollfd pfd{fd_, POLLIN, 0};
        // A timeout and a failed poll both report no key, as 0.
        if (poll(&pfd, 1, ms) <= 0) return 0;
        unsigned char key = 0;
        // One byte per call, so a key that sends several bytes, such as an arrow, arrives over
        // several calls.
        return read(fd_, &key, 1) == 1 ? key : 0;
    }

private:
    int fd_;
    termios saved_;
};

}  // namespace

std::unique_ptr<KeyInput> KeyInput::Open(std::FILE* in) {
    const int fd = fileno(in);
    termios saved{};
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return nullptr;
    // Each key as it is pressed, not echoed; the interrupt keys keep their signals.
    termios keys = saved;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // VMIN 1 with VTIME 0 makes a read return as soon as one byte is there; poll has already done
    // the waiting.
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &keys) != 0) return nullptr;
    return std::make_unique<PosixKeyInput>(fd, saved);
}

}  // namespace qr5820
