/*
 * Emulates the radio's end of a serial cable with the master side of a pseudo-terminal, and tells
 * when the program on the other end opens or closes the port. Create opens the master and adds an
 * inotify watch on the slave device. Read polls the master, the stop pipe and those notices
 * together. Write refuses to send once a close has been seen, leaving closeUnreported_ set so that
 * the next Read reports kHangUp. WaitUntilOpened and WaitUntilClosed sample POLLHUP on the master.
 * TakeCloseNotice drains the notice queue for all of them, so a close is consumed by whichever
 * call sees it first.
 */
#include "virtual-radio/pty_line.h"

#include "virtual-radio/line_speeds.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qr5820::virtual_radio {
namespace {

using namespace std::chrono_literals;

constexpr auto kOpenCheckInterval = 10ms;  // POLLHUP stays set while closed, so it is sampled, not awaited
// Write gives up when the master stays full this long, so an other end that never reads cannot
// hold the radio forever.
constexpr auto kWriteStallLimit = 1s;

// Turns a deadline into poll's timeout: -1 (wait forever) for no deadline, and 0 once it has
// passed. The rest is rounded up, so 0.3 ms left becomes 1 ms rather than a busy 0.
int MillisecondsUntil(const Deadline& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Any CSIZE value other than CS5, CS6 or CS7 counts as 8 data bits.
int DataBits(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

}  // namespace

std::unique_ptr<PtyLine> PtyLine::Create(const StopSignal& stop, std::string& error) {
    // Non-blocking, so reads and writes on the master never stall and all waiting is left to poll.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return nullptr;
    }
    std::array<char, 128> name{};
    // ptsname_r fills `name` with the slave's path, and FD_CLOEXEC keeps the master out of child
    // processes; on any failure the master is closed and errno is put into the message.
    if (fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name.data(), name.size()) != 0) {
        error = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
        close(master);
        return nullptr;
    }
    // Until its first open the other end reports no hang-up; opening and closing it once makes the first open
    // by a program look like every later one.
    const int other = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (other >= 0) close(other);

    // The watch is optional: without it notices stays -1, and closes are seen only through
    // POLLHUP.
    int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices >= 0 && inotify_add_watch(notices, name.data(), IN_OPEN | IN_CLOSE) < 0) {
        close(notices);
        notices = -1;
    }
    // Built with new because the constructor is private.
    return std::unique_ptr<PtyLine>(new PtyLine(master, notices, name.data(), stop));
}

PtyLine::PtyLine(int master, int closeNotices, std::string devicePath, const StopSignal& stop)
    : master_(master), closeNotices_(closeNotices), devicePath_(std::move(devicePath)), stop_(stop) {}

PtyLine::~PtyLine() {
    Close();
    if (closeNotices_ >= 0) close(closeNotices_);
}

const std::string& PtyLine::DevicePath() const { return devicePath_; }

// tcgetattr on the master reports the termios the other end set on the slave; a closed master or a
// failed call gives baud 0 and eightNoneTwo false. Example: CS8 with CSTOPB and no PARENB gives
// "8N2" and eightNoneTwo true.
PcLineSettings PtyLine::SamplePcLine() const {
    termios settings{};
    if (master_ < 0 || tcgetattr(master_, &settings) != 0) return {};
    const tcflag_t cflag = settings.c_cflag;
    const char parity = (cflag & PARENB) == 0 ? 'N' : (cflag & PARODD) != 0 ? 'O' : 'E';
    const int stopBits = (cflag & CSTOPB) != 0 ? 2 : 1;
    const int dataBits = DataBits(cflag);
    return PcLineSettings{
        BaudFromTermiosSpeed(cfgetospeed(&settings)),
        dataBits == 8 && parity == 'N' && stopBits == 2,
        std::to_string(dataBits) + parity + std::to_string(stopBits),
    };
}

PtyLine::ReadStatus PtyLine::Read(std::span<std::uint8_t> buffer, std::size_t& count, Deadline deadline) {
    count = 0;
    // A close that Write noticed is reported once, before any newer data is read.
    if (closeUnreported_) {
        closeUnreported_ = false;
        return ReadStatus::kHangUp;
    }
    for (;;) {
        // poll skips an entry whose descriptor is negative, so a missing notice descriptor or stop
        // pipe does no harm.
        pollfd fds[3] = {{master_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}, {closeNotices_, POLLIN, 0}};
        const int ready = poll(fds, 3, MillisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return ReadStatus::kHangUp;
        }
        // A stop wins over data and timeout; the stop pipe stays readable once written.
        if (fds[1].revents != 0) return ReadStatus::kStopped;
        if (ready == 0) return ReadStatus::kTimeout;
        // Before the data: what follows a close belongs to the next opening of the port.
        if (fds[2].revents != 0 && TakeCloseNotice()) return ReadStatus::kHangUp;
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t got = read(master_, buffer.data(), buffer.size());
            if (got > 0) {
                count = static_cast<std::size_t>(got);
                return ReadStatus::kData;
            }
            // EAGAIN after POLLIN can happen on a non-blocking descriptor; the loop polls again
            // rather than report.
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return ReadStatus::kHangUp;  // EIO: the other end closed the port
        }
        // A notice that held only opens, with no data and no hang-up, leads back to poll.
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return ReadStatus::kHangUp;
    }
}

bool PtyLine::Write(std::span<const std::uint8_t> bytes) {
    // Where close notices are kept they alone tell a close: the notice of a real close is queued before
    // the master reports the hang-up, and on a loaded machine the master can report a hang-up for a
    // moment while the other end is still open, which would drop the answer.
    const bool closed = closeNotices_ >= 0 ? TakeCloseNotice() : HungUp();
    // The flag stays set, so later writes fail too, until Read reports the close or
    // WaitUntilOpened finds the port open again.
    if (closeUnreported_ || closed) {
        closeUnreported_ = true;
        return false;
    }
    // One limit for the whole answer, not for each write call.
    const auto giveUp = std::chrono::steady_clock::now() + kWriteStallLimit;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd fd{master_, POLLOUT, 0};
            // A timeout or poll failure while the master is full counts as a lost line; bytes
            // already written stay written.
            if (poll(&fd, 1, MillisecondsUntil(giveUp)) <= 0) return false;
            continue;
        }
        // Any other error, or a write that returns 0, ends as a failure.
        return false;
    }
    return true;
}

bool PtyLine::WaitUntilOpened() {
    // Samples rather than waits, since POLLHUP stays set as long as the slave is closed; bytes
    // still readable meanwhile are drained into `stale` and dropped.
    std::array<std::uint8_t, 256> stale;
    for (;;) {
        TakeCloseNotice();  // closes before this opening are over and done with
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 0) < 0 && errno != EINTR) return false;
        // No hang-up means the slave is open: the pending close is forgotten, and false comes only
        // from a stop.
        if ((fd.revents & POLLHUP) == 0) {
            closeUnreported_ = false;
            return !stop_.Requested();
        }
        if ((fd.revents & POLLIN) != 0 && read(master_, stale.data(), stale.size()) > 0) continue;
        if (!stop_.SleepFor(kOpenCheckInterval)) return false;
    }
}

void PtyLine::WaitUntilClosed(std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // Ends on the first sign of a close (notice or hang-up), on the limit, or on a stop, without
    // telling which.
    while (!TakeCloseNotice() && !HungUp() && std::chrono::steady_clock::now() < giveUp) {
        if (!stop_.SleepFor(kOpenCheckInterval)) return;
    }
}

// Reads until the non-blocking queue is empty, so several opens and closes collapse into one
// answer. An overflow counts as a close, since closes may have been lost. Each event is followed
// by `len` bytes of name, which the offset steps over.
bool PtyLine::TakeCloseNotice() {
    if (closeNotices_ < 0) return false;
    bool closed = false;
    // Aligned for inotify_event so that each record can be read in place through the cast.
    alignas(inotify_event) std::array<char, 4096> events;
    for (;;) {
        const ssize_t got = read(closeNotices_, events.data(), events.size());
        if (got <= 0) return closed;
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events.data() + offset);
            if ((event->mask & (IN_CLOSE | IN_Q_OVERFLOW)) != 0) closed = true;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool PtyLine::HungUp() const {
    pollfd fd{master_, POLLIN, 0};
    // A non-blocking look: POLLHUP on the master means no process holds the slave open.
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLHUP) != 0;
}

void PtyLine::Close() {
    if (master_ < 0) return;
    close(master_);
    // At -1 a second call, and the destructor, do nothing more, and SamplePcLine returns defaults.
    master_ = -1;
}

}  // namespace qr5820::virtual_radio
