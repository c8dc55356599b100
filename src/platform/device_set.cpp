/*
 * Keeps the devices of the last look by key and turns each new look into events. Rescan compares a
 * whole set; Update compares a single key. A device whose identity or serial flag changed under
 * the same key leaves and arrives again, so one report can yield Left followed by Arrived or
 * Ignored. Ignored entries are stored as well, so their removal also reports Left.
 */
#include "platform/device_set.h"

#include <algorithm>
#include <cctype>

namespace qr5820 {

std::string DeviceSet::PortNameKey(const std::string& name) {
    std::string key = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

void DeviceSet::Depart(const SeenDevice& known, std::vector<DeviceEvent>& events) const {
    events.push_back({DeviceChange::Left, known.path, {}});
}

void DeviceSet::Appear(const SeenDevice& seen, std::vector<DeviceEvent>& events) {
    events.push_back(seen.serial ? DeviceEvent{DeviceChange::Arrived, seen.path, {}}
                                 : DeviceEvent{DeviceChange::Ignored, seen.path, seen.why});
    known_[seen.key] = seen;
}

std::vector<DeviceEvent> DeviceSet::Rescan(const std::vector<SeenDevice>& seen) {
    // One entry per key: the first report names it, and any report that it is serial counts.
    std::map<std::string, SeenDevice> now;
    std::vector<std::string> order;
    for (const SeenDevice& device : seen) {
        const auto [at, inserted] = now.emplace(device.key, device);
        if (inserted) {
            order.push_back(device.key);
        } else if (device.serial && !at->second.serial) {
            at->second.serial = true;
            at->second.why.clear();
            if (at->second.identity.empty()) at->second.identity = device.identity;
        }
    }
    std::vector<DeviceEvent> events;
    // Every departure is found before any arrival is added, so a changed device gives Left before
    // its new event.
    for (auto known = known_.begin(); known != known_.end();) {
        const auto found = now.find(known->first);
        const bool same = found != now.end() && found->second.identity == known->second.identity &&
                          found->second.serial == known->second.serial;
        if (same) {
            ++known;
            continue;
        }
        Depart(known->second, events);
        known = known_.erase(known);
    }
    // Arrivals follow the order in which keys were first reported in this look, not the map's key
    // order.
    for (const std::string& key : order)
        if (!known_.count(key)) Appear(now.at(key), events);
    return events;
}

std::vector<DeviceEvent> DeviceSet::Update(const std::string& key, const std::optional<SeenDevice>& now) {
    std::vector<DeviceEvent> events;
    const auto known = known_.find(key);
    if (known != known_.end()) {
        // Same identity and serial flag: nothing changed, so no events.
        if (now && now->identity == known->second.identity && now->serial == known->second.serial) return events;
        Depart(known->second, events);
        known_.erase(known);
    }
    if (now) Appear(*now, events);
    return events;
}

}  // namespace qr5820
