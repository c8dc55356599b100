#include "platform/serial_device.h"

#include "platform/port_status.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace qr5820 {
namespace {

speed_t SpeedConstant(uint32_t baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        default: return B0;
    }
}

tcflag_t DataBitsFlag(int bits) {
    switch (bits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

class PosixSerialDevice final : public SerialDevice {
public:
    // original: the line settings the device had before this program touched it.
    PosixSerialDevice(int fd, const termios& original) : fd_(fd), original_(original) { SetLowLatency(); }
    ~PosixSerialDevice() override { Close(); }
    PosixSerialDevice(const PosixSerialDevice&) = delete;
    PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

    bool Configure(const LineSettings& settings) override;
    bool SetModemLines() override;
    bool ClearRts() override;
    // Driver queue sizes have no equivalent here; kept so the port's open sequence reads the same.
    bool SetQueueSizes(uint16_t inBytes, uint16_t outBytes) override;
    bool PurgeInput() override;
    bool WriteAll(const uint8_t* data, size_t length) override;
    size_t ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) override;
    int ProviderSubType() const override;
    LowLatency LowLatencyMode() const override;
    bool Vanished() const override;
    bool Close() override;

private:
    // USB adapters hold received bytes up to their latency timer (16 ms on common ones) unless the line is
    // in low-latency mode; that would add up to 16 ms to every block's acknowledgement. Where the driver
    // has no such setting (a pseudo-terminal) nothing changes.
    void SetLowLatency();
    // Leaves the device as it was found: line settings, low-latency flag, exclusive mode.
    void Restore();

    int fd_;
    termios original_;
    int originalSerialFlags_ = 0;
    bool lowLatencySet_ = false;
};

class PosixSerialDeviceOpener final : public SerialDeviceOpener {
public:
    std::unique_ptr<SerialDevice> Open(const std::string& path) override;
};

std::unique_ptr<SerialDevice> PosixSerialDeviceOpener::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    termios probe{};
    // A port another program holds must not be shared. TIOCEXCL does not stop a privileged
    // process, so an advisory lock backs it up; a device that takes no termios is no serial line.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || tcgetattr(fd, &probe) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Neither stops a program that opened the port before us without them (a terminal program, a modem
    // manager): two programs on one line would each take the other's bytes.
    if (!PortHolders(path).empty()) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixSerialDevice>(fd, probe);
}

void PosixSerialDevice::SetLowLatency() {
    serial_struct serial{};
    if (ioctl(fd_, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY)) return;
    originalSerialFlags_ = serial.flags;
    serial.flags |= ASYNC_LOW_LATENCY;
    lowLatencySet_ = ioctl(fd_, TIOCSSERIAL, &serial) == 0;
}

void PosixSerialDevice::Restore() {
    serial_struct serial{};
    if (lowLatencySet_ && ioctl(fd_, TIOCGSERIAL, &serial) == 0) {
        serial.flags = originalSerialFlags_;
        ioctl(fd_, TIOCSSERIAL, &serial);
    }
    // Failures are ignored: a device that has gone away keeps nothing to restore.
    tcsetattr(fd_, TCSADRAIN, &original_);
    ioctl(fd_, TIOCNXCL);
}

bool PosixSerialDevice::Configure(const LineSettings& settings) {
    const speed_t speed = SpeedConstant(settings.baud);
    if (speed == B0) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= DataBitsFlag(settings.dataBits) | CLOCAL | CREAD;
    if (settings.parity != 'N') tio.c_cflag |= PARENB | (settings.parity == 'O' ? PARODD : 0);
    if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1: an empty non-blocking read says EAGAIN instead of a zero that looks like end of file.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
    // TCSADRAIN: a command is never sent half at the old speed and half at the new one.
    return tcsetattr(fd_, TCSADRAIN, &tio) == 0;
}

bool PosixSerialDevice::SetModemLines() {
    int dtr = TIOCM_DTR;
    if (ioctl(fd_, TIOCMBIS, &dtr) != 0 && errno != ENOTTY && errno != EINVAL) return false;
    return ClearRts();
}

bool PosixSerialDevice::ClearRts() {
    int rts = TIOCM_RTS;
    return ioctl(fd_, TIOCMBIC, &rts) == 0 || errno == ENOTTY || errno == EINVAL;
}

bool PosixSerialDevice::SetQueueSizes(uint16_t, uint16_t) { return fd_ >= 0; }

bool PosixSerialDevice::PurgeInput() { return tcflush(fd_, TCIFLUSH) == 0; }

bool PosixSerialDevice::WriteAll(const uint8_t* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, data + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        pollfd pfd{fd_, POLLOUT, 0};
        const int ready = poll(&pfd, 1, 1000);
        if (ready <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    }
    return true;
}

size_t PosixSerialDevice::ReadExact(uint8_t* buffer, size_t length, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    size_t got = 0;
    while (got < length) {
        // Rounded up: a poll of the truncated rest could end a fraction of a millisecond before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;                   // the total timeout has passed
        if ((pfd.revents & POLLIN) == 0) break;  // hang-up or error with nothing to read
        const ssize_t n = ::read(fd_, buffer + got, length - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        break;  // the other end is gone
    }
    return got;
}

int PosixSerialDevice::ProviderSubType() const {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return -1;
    serial_struct info{};
    // A placeholder UART slot answers with type unknown; a pseudo-terminal has no such ioctl and counts.
    if (ioctl(fd_, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN) return 0;
    return kProviderRs232;
}

LowLatency PosixSerialDevice::LowLatencyMode() const {
    serial_struct serial{};
    if (ioctl(fd_, TIOCGSERIAL, &serial) != 0) return LowLatency::Unknown;
    return (serial.flags & ASYNC_LOW_LATENCY) ? LowLatency::On : LowLatency::Off;
}

bool PosixSerialDevice::Vanished() const {
    // The kernel hangs a terminal up when its device is unplugged (or a pseudo-terminal's master closes):
    // from then on every ioctl of it fails with EIO, which a device that is still there never does.
    termios tio{};
    return tcgetattr(fd_, &tio) != 0 && (errno == EIO || errno == ENXIO || errno == ENODEV);
}

bool PosixSerialDevice::Close() {
    if (fd_ < 0) return true;
    // A terminal given as the port must not stay raw and locked; the advisory lock goes with the close.
    Restore();
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

}  // namespace

SerialDeviceOpener& SystemSerialDevices() {
    static PosixSerialDeviceOpener opener;
    return opener;
}

}  // namespace qr5820
