#pragma once
// The devices of one look and what changed since the one before, for both systems: on Linux a look at one
// entry of the watched folder after inotify named it (or at all of them after an overflow); on Windows the
// enumeration of serial ports after a notification or a device-change broadcast. Several reports of one
// device (the same COM name from two sources, in two spellings) count once.

#include "platform/device_watch.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qr5820 {

struct SeenDevice {
    std::string path;      // as a port is opened
    std::string key;       // what makes two reports one device (the path; on Windows the upper-case COM name)
    std::string identity;  // the device behind the name: another identity under the same key is a new device
    bool serial = false;   // a serial device, or an entry to ignore
    std::string why;       // why it is ignored
};

class DeviceSet {
public:
    // The whole set as one look found it; the changes since the last look, departures first.
    std::vector<DeviceEvent> Rescan(const std::vector<SeenDevice>& seen);
    // One entry looked at again: what it is now, or nothing when it is gone.
    std::vector<DeviceEvent> Update(const std::string& key, const std::optional<SeenDevice>& now);

    // "COM5", "com5" and "\\.\COM5" are one key: "COM5".
    static std::string PortNameKey(const std::string& name);

private:
    void Depart(const SeenDevice& known, std::vector<DeviceEvent>& events) const;
    void Appear(const SeenDevice& seen, std::vector<DeviceEvent>& events);

    std::map<std::string, SeenDevice> known_;
};

}  // namespace qr5820
