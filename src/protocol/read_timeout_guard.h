#pragma once
// Sets a link's read timeout for a scope and puts the earlier one back on every way out.

#include "link/serial_port.h"

namespace qr5820 {

class ReadTimeoutGuard {
public:
    ReadTimeoutGuard(SerialPort& port, int ms) : port_(port), saved_(port.GetReadTimeout()) {
        (void)port_.SetReadTimeout(ms);
    }
    ~ReadTimeoutGuard() { (void)port_.SetReadTimeout(saved_); }
    ReadTimeoutGuard(const ReadTimeoutGuard&) = delete;
    ReadTimeoutGuard& operator=(const ReadTimeoutGuard&) = delete;

private:
    SerialPort& port_;
    int saved_;
};

}  // namespace qr5820
