#include "platform/port_table.h"

#include "platform/system_ports.h"

#include <cstdlib>
#include <map>
#include <string_view>

namespace qr5820 {
namespace {

std::vector<std::string> CurrentPorts() {
    // QR5820_NO_SYSTEM_PORTS=1 keeps the machine's own serial devices out of the table.
    const char* noSystem = std::getenv("QR5820_NO_SYSTEM_PORTS");
    std::vector<std::string> table;
    if (!noSystem || std::string_view(noSystem) != "1") table = SystemPortNames();
    if (const char* extra = std::getenv("QR5820_PORTS")) {
        std::string_view rest(extra);
        while (!rest.empty()) {
            const size_t separator = rest.find(kPortListSeparator);
            const auto entry = rest.substr(0, separator);
            if (!entry.empty()) table.emplace_back(entry);
            if (separator == std::string_view::npos) break;
            rest.remove_prefix(separator + 1);
        }
    }
    return table;
}

}  // namespace

void AddNewPorts(std::vector<std::string>& numbered, const std::vector<std::string>& current) {
    // A name may stand twice (a system port also given in QR5820_PORTS): each standing has its own number.
    std::map<std::string, int> unmatched;
    for (const auto& name : numbered) ++unmatched[name];
    for (size_t i = 0; i < current.size(); ++i) {
        const std::string& name = current[i];
        if (name.empty()) continue;
        if (auto known = unmatched.find(name); known != unmatched.end() && known->second > 0) {
            --known->second;
            continue;
        }
        // A number the system gives itself (COM7 is port 7) stays that number when it is free.
        if (i >= numbered.size()) numbered.resize(i);
        if (i < numbered.size() && numbered[i].empty()) numbered[i] = name;
        else numbered.push_back(name);
    }
    if (numbered.size() > static_cast<size_t>(kHighestPortNumber)) numbered.resize(kHighestPortNumber);
}

std::vector<std::string> PortTable::Read() {
    const std::vector<std::string> current = CurrentPorts();
    std::lock_guard lock(mutex_);
    AddNewPorts(numbered_, current);
    return numbered_;
}

std::string PortTable::DevicePath(int portNumber) {
    const auto table = Read();
    if (portNumber < 1 || static_cast<size_t>(portNumber) > table.size()) return {};
    return table[static_cast<size_t>(portNumber) - 1];
}

}  // namespace qr5820
