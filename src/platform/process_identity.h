#pragma once
// Who this process is, in terms that outlive it: a record left by a process can later be checked against the
// processes that still run. The start time tells a reused process id from the original owner.
// One file per system (linux_process_identity.cpp, win32_process_identity.cpp) implements it.

#include <cstdint>
#include <string>

namespace qr5820 {

struct ProcessIdentity {
    std::string host;
    int64_t pid = 0;
    int64_t startTime = 0;  // as the system counts it (Linux: clock ticks since boot); 0 when unknown
};

// This process on this host.
ProcessIdentity ThisProcess();

// Whether the process still runs on this host (the host field is not looked at): its id exists and, when a
// start time is known, it started then. A process that cannot be examined (another user's) counts as alive.
bool ProcessAlive(const ProcessIdentity& process);

// The name the person logged in with; empty when the system does not tell.
std::string LoginName();

}  // namespace qr5820
