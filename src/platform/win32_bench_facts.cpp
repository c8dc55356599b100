#include "platform/bench_facts.h"

#include "platform/system_ports.h"

#include <windows.h>

namespace qr5820 {

// Windows keeps no groups on ports and no latency in the system's view; the driver behind each name is
// what tells a bench's ports apart (a USB adapter's own, or the system's serial driver).
BenchFacts GatherBenchFacts() {
    BenchFacts facts;
    facts.system = BenchSystem::Windows;
    facts.privileged = true;
    for (const std::string& name : SystemPortNames()) {
        if (name.empty()) continue;
        BenchPort port;
        port.path = name;
        port.details = DescribePort(name);
        char target[1024];
        if (QueryDosDeviceA(name.c_str(), target, sizeof target)) port.driver = target;
        facts.ports.push_back(port);
    }
    return facts;
}

}  // namespace qr5820
