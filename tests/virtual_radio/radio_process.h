#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qr5820 {

// The emulator as a child process. Whatever happens in a test, the destructor leaves no process behind.
class RadioProcess {
public:
    RadioProcess() = default;
    ~RadioProcess();
    RadioProcess(const RadioProcess&) = delete;
    RadioProcess& operator=(const RadioProcess&) = delete;

    // Starts the emulator and reads the device path from its first output line. False, with the reason, when it
    // does not print one within a few seconds.
    bool Start(const std::vector<std::string>& args, std::string& why);

    const std::string& DevicePath() const;

    void Signal(int signal) const;

    // The exit status once the program has exited, or nothing if it is still running after `limit` or was
    // killed by a signal.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::string devicePath_;
};

}  // namespace qr5820
