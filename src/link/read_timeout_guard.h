#pragma once
// Puts a port's read timeout back on every way out of a procedure that changes it.

#include "link/serial_port.h"

namespace qr5820 {

class ReadTimeoutGuard {
public:
    // Keeps the timeout as it is now; the procedure sets its own as it goes.
    explicit ReadTimeoutGuard(SerialPort& port) : port_(port), saved_(port.GetReadTimeout()) {}
    // Keeps the timeout as it is now and sets `ms` until the guard ends.
    ReadTimeoutGuard(SerialPort& port, int ms) : ReadTimeoutGuard(port) { (void)port_.SetReadTimeout(ms); }
    ~ReadTimeoutGuard() { (void)port_.SetReadTimeout(saved_); }
    ReadTimeoutGuard(const ReadTimeoutGuard&) = delete;
    ReadTimeoutGuard& operator=(const ReadTimeoutGuard&) = delete;

private:
    SerialPort& port_;
    int saved_;
};

}  // namespace qr5820
