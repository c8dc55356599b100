#pragma once
// Starts qr5820-virtual-radio for a test, reads its device path, and stops it again.

#include <chrono>
#include <string>
#include <vector>

namespace qr5820::test {

class VirtualRadioProcess {
public:
    // Starts the emulator with these options; ok() tells whether it printed its device path in time.
    explicit VirtualRadioProcess(const std::vector<std::string>& options);
    ~VirtualRadioProcess();
    VirtualRadioProcess(const VirtualRadioProcess&) = delete;
    VirtualRadioProcess& operator=(const VirtualRadioProcess&) = delete;

    bool ok() const { return !devicePath_.empty(); }
    const std::string& devicePath() const { return devicePath_; }

    // SIGTERM and a bounded wait; returns the exit status, or -1 when it had to be killed.
    int Stop();

private:
    int pid_ = -1;
    std::string devicePath_;
};

}  // namespace qr5820::test
