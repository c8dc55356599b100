#pragma once
// Serial devices that come and go where a bench's radios are plugged in, told as they happen, never found by
// looking again and again. On Linux the entries of a folder such as /dev/serial/by-path (one link per USB
// socket), watched with inotify, also while the folder does not exist yet; on Windows every serial port the
// configuration manager reports. linux_device_watch.cpp and win32_device_watch.cpp implement it;
// device_set.h holds what both share: the de-duplication and the difference between two looks.

#include <memory>
#include <string>
#include <vector>

namespace qr5820 {

enum class DeviceChange {
    Arrived,  // a serial device: a slot for a radio
    Left,     // gone (a serial device or an ignored entry)
    Ignored,  // there, but no serial device: shown, never opened
};

struct DeviceEvent {
    DeviceChange change = DeviceChange::Arrived;
    std::string path;  // what a port is opened by: the link in the folder, or COMn
    std::string why;   // for Ignored: why it is no slot ("not a serial device")

    bool operator==(const DeviceEvent&) const = default;
};

class DeviceWatch {
public:
    virtual ~DeviceWatch() = default;

    // What was there when the watch began: serial devices as arrivals, the rest as ignored.
    virtual std::vector<DeviceEvent> Present() = 0;
    // Blocks until something changes and returns the changes in order; returns none after Interrupt().
    virtual std::vector<DeviceEvent> Wait() = 0;
    // From any thread: the Wait in progress, or the next one, returns at once.
    virtual void Interrupt() = 0;
};

// Starts watching. where: the folder on Linux; unused on Windows (every serial port). Null with the
// system's reason when the watch cannot be set up.
std::unique_ptr<DeviceWatch> WatchDevices(const std::string& where, std::string& error);

}  // namespace qr5820
