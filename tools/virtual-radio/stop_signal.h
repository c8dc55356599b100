#pragma once

#include <chrono>

namespace qr5820::virtual_radio {

// SIGTERM and SIGINT turned into a readable pipe, so that every wait of the radio can include them.
// One instance per process; it installs the handlers and removes them when destroyed.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when the pipe could not be made; the radio cannot run then.
    bool Ready() const;

    // Readable once a stop was asked for; it stays readable.
    int Fd() const;

    bool Requested() const;
    // A stop from within the program (the bench control's cable pull), as a signal would ask it.
    void Request() const;

    // Sleeps for `duration` unless a stop comes first; false when stopped.
    bool SleepFor(std::chrono::microseconds duration) const;
    // Sleeps until `deadline` unless a stop comes first; false when stopped.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline) const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace qr5820::virtual_radio
