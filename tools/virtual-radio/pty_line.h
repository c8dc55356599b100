#pragma once

#include "virtual-radio/stop_signal.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qr5820::virtual_radio {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;  // nothing: no time limit

// The line settings that the program on the other end has set.
struct PcLineSettings {
    unsigned baud = 0;          // 0 when the speed is none the radio knows
    bool eightNoneTwo = false;  // 8 data bits, no parity, 2 stop bits
    std::string framing;        // as "8N1", for the transcript
};

// The master side of a pseudo-terminal: the radio's end of the serial cable. The radio never holds the other
// end open, so the program on it closing the port shows here as a hang-up. A program that closes and at once
// reopens the port may leave no hang-up to see, so the device's close notices (inotify) count as well.
class PtyLine {
public:
    enum class ReadStatus { kData, kTimeout, kHangUp, kStopped };

    // A new pseudo-terminal; nullptr with a message when the system refuses one.
    static std::unique_ptr<PtyLine> Create(const StopSignal& stop, std::string& error);

    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // The path that the other program opens, e.g. /dev/pts/3.
    const std::string& DevicePath() const;

    // The other end's current termios, as seen through the master.
    PcLineSettings SamplePcLine() const;

    // Reads what has arrived, at least one byte, into `buffer`; waits until `deadline`, a hang-up or a stop.
    ReadStatus Read(std::span<std::uint8_t> buffer, std::size_t& count, Deadline deadline);

    // Writes every byte; false when the line is gone or stays full for a second. Nothing is written once the
    // port has been closed: the answer would reach the next program to open it.
    bool Write(std::span<const std::uint8_t> bytes);

    // Waits until the other end is open, dropping what a closed port left behind; false when stopped.
    bool WaitUntilOpened();

    // Waits until the other end closes the port, at most `limit`, so that the last answer is read before the
    // radio goes away (a closing master discards what the other end has not read yet).
    void WaitUntilClosed(std::chrono::milliseconds limit);

    // The master's descriptor, for the vanish control (vanish_signal.h).
    int MasterDescriptor() const { return master_; }

    // Hangs up for good: the other program's reads and writes fail from now on.
    void Close();

private:
    PtyLine(int master, int closeNotices, std::string devicePath, const StopSignal& stop);

    // Consumes the pending open and close notices; true when the port was closed since the last call.
    bool TakeCloseNotice();
    bool HungUp() const;

    int master_;
    int closeNotices_;         // inotify on the device, -1 where the system offers none
    bool closeUnreported_ = false;  // a close that Write noticed and Read has still to report
    std::string devicePath_;
    const StopSignal& stop_;
};

}  // namespace qr5820::virtual_radio
