#pragma once
// A running station: its slots (fixed ports, or the devices of a watched folder as they come and go), the
// device watch's thread, the person's keys or control lines, and the stop: the first interrupt stops arming
// and lets the writes that run go on to their end, saying how many; each later one is the write command's
// interrupt rule for every write still running.

#include "cli/station/station_slot.h"
#include "platform/device_watch.h"
#include "station/adapter_filter.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qr5820 {

class Station {
public:
    // context: what every slot shares (its events, tally and history included).
    explicit Station(const SlotContext& context);
    ~Station();

    // Fixed slots whose adapters stay plugged in: armed, searched at once.
    void AddFixedPorts(const std::vector<std::string>& ports);
    // Slots for the serial devices in `folder` (on Windows: every serial port), as they come and go;
    // devices there now are left alone unless included. only: --only. False with the reason.
    bool Watch(const std::string& folder, const std::vector<UsbId>& only, std::string& error);
    // Keys on a terminal at `in`, or with json the control lines read from it.
    void TakeControls(std::FILE* in, bool json);

    // An interrupt (Ctrl-C, SIGTERM, SIGHUP) or a control line's stop.
    void Interrupt();
    // Until the station has stopped and its last write has ended; the exit status: 0, or 1 when a write
    // failed or was abandoned.
    int Run();

private:
    // The slot of that name, made when it is new; serial: a serial device arrived there (it gets a key).
    StationSlot& SlotFor(const std::string& name, const std::string& port, bool serial);
    StationSlot* FindSlot(const std::string& nameOrKey);
    void Apply(const DeviceEvent& event, bool atStart);
    void FollowDevices();
    void ReadKeys(std::FILE* in);
    void ReadControlLines(std::FILE* in);
    void Stop();
    bool Ended() const;

    SlotContext context_;
    std::vector<UsbId> only_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::unique_ptr<StationSlot>> slots_;
    std::vector<StationSlot*> order_;
    int keysGiven_ = 0;
    bool stopping_ = false;
    bool ended_ = false;  // Run is done: the helper threads end
    int interrupts_ = 0;

    std::unique_ptr<DeviceWatch> watch_;
    std::thread watcher_;
    std::thread controls_;
};

}  // namespace qr5820
