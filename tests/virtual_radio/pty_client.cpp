/*
 * Drives one end of a serial device the way the updater does. Open resets the key and puts the
 * line in raw mode at 38400 baud. Write XORs each byte with the key, drops pending input and loops
 * until every byte is out. ReadRaw collects bytes until a deadline, and Read then strips the key
 * from them. SetKey is meant to be called only once a session is set up, so the entry exchange and
 * the seed go out unkeyed.
 */
#include "pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qr5820 {

PtyClient::~PtyClient() { Close(); }

bool PtyClient::Open(const std::string& path) {
    // Closing first means a second Open on the same client does not leak the earlier descriptor.
    Close();
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A fresh line starts unkeyed, so a key left from an earlier session cannot garble the next
    // entry exchange.
    key_ = 0;
    // SetLine runs only when open succeeded, and it uses the default of two stop bits.
    return fd_ >= 0 && SetLine(38400);
}

void PtyClient::Close() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

bool PtyClient::SetLine(unsigned baud, bool twoStopBits) {
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL | (twoStopBits ? CSTOPB : 0);
    // VMIN and VTIME of zero make read return at once; all waiting is done with poll in ReadRaw.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    // glibc's cfsetspeed takes plain baud numbers as well as the B constants.
    if (cfsetspeed(&settings, baud) != 0) return false;
    // With TCSADRAIN, bytes already queued go out at the old speed before the new settings apply.
    return tcsetattr(fd_, TCSADRAIN, &settings) == 0;
}

void PtyClient::SetKey(std::uint8_t key) { key_ = key; }

bool PtyClient::Write(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> wire = plain;
    for (std::uint8_t& byte : wire) byte ^= key_;
    // Otherwise a late answer to an earlier command would be read as the answer to this one.
    tcflush(fd_, TCIFLUSH);
    std::size_t done = 0;
    while (done < wire.size()) {
        const ssize_t written = write(fd_, wire.data() + done, wire.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // O_NONBLOCK turns a full output buffer into EAGAIN, so wait up to one second for room
            // and give up on timeout or a poll error.
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool PtyClient::WriteRaw(std::uint8_t byte) {
    tcflush(fd_, TCIFLUSH);
    return write(fd_, &byte, 1) == 1;
}

std::vector<std::uint8_t> PtyClient::ReadRaw(std::size_t count, std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> got;
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (got.size() < count) {
        // Recomputing the time left on every pass keeps the whole call within `limit`: with 250 ms
        // allowed and 100 ms spent, poll waits at most 150 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buffer[256];
        // Never reading past `count` leaves later bytes queued for the next call.
        const std::size_t want = std::min(count - got.size(), sizeof buffer);
        const ssize_t n = read(fd_, buffer, want);
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // the other end hung up
        }
    }
    return got;
}

std::vector<std::uint8_t> PtyClient::Read(std::size_t count, std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> got = ReadRaw(count, limit);
    // XOR is its own inverse, so the key Write applied is removed the same way.
    for (std::uint8_t& byte : got) byte ^= key_;
    return got;
}

}  // namespace qr5820
