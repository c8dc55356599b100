#pragma once

#include "virtual-radio/presence.h"
#include "virtual-radio/stop_signal.h"
#include "virtual-radio/transcript.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace qr5820::virtual_radio {

// The bench's hand on the radio, through a FIFO (--control): one command a line,
//   arrive [BAUD]  the radio is in its loader (answering at BAUD, or where it answered last)
//   leave          the radio is switched off: the loader hears and says nothing; the adapter stays
//   pull           the cable is pulled: the device vanishes (the radio stops as after SIGTERM)
// A thread of its own reads the FIFO, so a command takes effect whatever the radio is doing.
class BenchControl {
public:
    // Makes the FIFO when there is none (and removes it again at the end), then starts reading it.
    // nullptr with a message when the path cannot be a FIFO.
    static std::unique_ptr<BenchControl> Open(const std::string& fifoPath, Presence& presence,
                                              const StopSignal& stop, Transcript& transcript, std::string& error);
    ~BenchControl();
    BenchControl(const BenchControl&) = delete;
    BenchControl& operator=(const BenchControl&) = delete;

    // A pull command ended the radio.
    bool Pulled() const { return pulled_.load(); }

    // The commands for the help text.
    static std::string Help();

private:
    BenchControl(std::string fifoPath, bool madeFifo, int fifo, int wake, int wakeWriter, Presence& presence,
                 const StopSignal& stop, Transcript& transcript);
    void Read();
    void Apply(const std::string& line);

    std::string fifoPath_;
    bool madeFifo_;
    int fifo_;
    int wake_;        // readable when the reading thread is to end
    int wakeWriter_;
    Presence& presence_;
    const StopSignal& stop_;
    Transcript& transcript_;
    std::atomic<bool> pulled_{false};
    std::thread reader_;
};

}  // namespace qr5820::virtual_radio
