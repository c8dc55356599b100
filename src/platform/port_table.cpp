#include "platform/port_table.h"

#include "platform/system_ports.h"

#include <cstdlib>
#include <string_view>

namespace qr5820 {

std::vector<std::string> PortTable() {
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
    if (table.size() > static_cast<size_t>(kHighestPortNumber)) table.resize(kHighestPortNumber);
    return table;
}

std::string PortDevicePath(int portNumber) {
    const auto table = PortTable();
    if (portNumber < 1 || static_cast<size_t>(portNumber) > table.size()) return {};
    return table[static_cast<size_t>(portNumber) - 1];
}

}  // namespace qr5820
