#include "platform/clock.h"

#include <windows.h>

namespace qr5820 {
namespace {

class Win32Clock final : public Clock {
public:
    Win32Clock() { QueryPerformanceFrequency(&frequency_); }

    // From the performance counter: the 32-bit tick count moves in steps of the 15.6 ms system timer.
    uint32_t TickCountMs() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const int64_t seconds = now.QuadPart / frequency_.QuadPart;
        const int64_t rest = now.QuadPart % frequency_.QuadPart;
        return static_cast<uint32_t>(seconds * 1000 + rest * 1000 / frequency_.QuadPart);
    }

    // As fine as the system timer: 1 ms while a serial port is open (see win32_serial_device.cpp).
    void SleepMs(unsigned ms) override { Sleep(ms); }

    MinuteSecond LocalMinuteSecond() override {
        SYSTEMTIME local;
        GetLocalTime(&local);
        return {local.wMinute, local.wSecond > 59 ? 59 : local.wSecond};
    }

private:
    LARGE_INTEGER frequency_{};
};

}  // namespace

Clock& SystemClock() {
    static Win32Clock clock;
    return clock;
}

}  // namespace qr5820
