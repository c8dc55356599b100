#include "platform/port_table.h"
#include "platform/system_ports.h"

#include <windows.h>

namespace qr5820 {

// PATH-style: Windows device paths may hold a colon.
const char kPortListSeparator = ';';

// Port n is COMn, so the numbers a person knows from the system mean the same here.
std::vector<std::string> SystemPortNames() {
    std::vector<std::string> names;
    char target[1024];
    for (int n = 1; n <= kHighestPortNumber; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (QueryDosDeviceA(name.c_str(), target, sizeof target) == 0) continue;
        names.resize(static_cast<size_t>(n));
        names.back() = name;
    }
    return names;
}

}  // namespace qr5820
