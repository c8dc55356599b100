#pragma once
// What breaks a bench, as the system tells it: programs that grab or probe serial adapters, who the user is,
// and each serial port's owner group, adapter, holders and latency. Read without opening any port.
// `qr5820 doctor` judges them (cli/doctor/doctor_checks.h). linux_bench_facts.cpp and win32_bench_facts.cpp
// gather them.

#include "platform/port_details.h"
#include "platform/port_status.h"

#include <optional>
#include <string>
#include <vector>

namespace qr5820 {

struct BenchPort {
    std::string path;
    std::string group;                   // the group that owns the device; empty where there is none (Windows)
    PortDetails details;                 // USB ids and serial number
    std::vector<PortHolder> holders;     // other processes that have it open
    std::optional<bool> modemManagerIgnores;  // udev's ID_MM_DEVICE_IGNORE; nothing when unknown
    std::optional<int> latencyTimerMs;   // the USB adapter's latency timer; nothing when it has none
    std::string driver;                  // Windows: the device behind the COM name (\Device\Serial0)
};

enum class BenchSystem { Linux, Windows };

struct BenchFacts {
    BenchSystem system = BenchSystem::Linux;
    std::vector<std::string> runningPrograms;  // of the programs known to take serial ports: those running
    bool brlttyInstalled = false;
    bool privileged = false;                   // root: the groups of the ports do not matter
    std::vector<std::string> userGroups;
    std::vector<BenchPort> ports;
};

BenchFacts GatherBenchFacts();

}  // namespace qr5820
