/*
 * Opens a pseudo-terminal and keeps its master side, which a test writes and reads in place of the
 * radio while the code under test opens the slave by its path. Send and Receive move raw bytes.
 * SlaveBaud and SlaveIs8N2 read back the line settings the other side applied.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qr5820::test {

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    // The slave can be opened only after grant and unlock. On failure master_ is reset, so ok()
    // reports false.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = ptsname(master_);
    termios tio{};
    tcgetattr(master_, &tio);
    // Raw mode, so no byte is echoed, translated or held back waiting for a line ending.
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
}

PtyPair::~PtyPair() {
    if (master_ >= 0) ::close(master_);
}

void PtyPair::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        // A failed or zero write gives up on the rest without reporting it.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::vector<uint8_t> PtyPair::Receive(size_t count, std::chrono::milliseconds wait) {
    std::vector<uint8_t> out;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (out.size() < count) {
        // The time left is recomputed each pass, so all the polls together never wait longer than
        // `wait`.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0 || !(pfd.revents & POLLIN)) break;
        uint8_t buffer[256];
        // Reads no more than is still wanted, in chunks of at most 256 bytes.
        const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - out.size()));
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

bool PtyPair::SlaveIs8N2() const {
    termios tio{};
    // Both sides share one set of terminal attributes, so reading them on the master shows what
    // the slave's user set.
    if (tcgetattr(master_, &tio) != 0) return false;
    return (tio.c_cflag & CSIZE) == CS8 && (tio.c_cflag & CSTOPB) && !(tio.c_cflag & PARENB) && !(tio.c_cflag & CRTSCTS);
}

unsigned PtyPair::SlaveBaud() const {
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return 0;
    switch (cfgetospeed(&tio)) {
        case B1200: return 1200;
        case B2400: return 2400;
        case B4800: return 4800;
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        case B230400: return 230400;
        case B460800: return 460800;
        case B921600: return 921600;
        // Speeds outside this list give 0.
        default: return 0;
    }
}

}  // namespace qr5820::test
