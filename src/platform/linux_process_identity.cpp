#include "platform/process_identity.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace qr5820 {
namespace {

constexpr int kStartTimeField = 22;  // of /proc/<pid>/stat, counted from 1 (man 5 proc)

struct StatFacts {
    char state = '?';
    int64_t startTime = 0;
};

// The command name (field 2) may hold spaces and parentheses, so the fields are counted from its last ')'.
bool ReadStat(const std::string& pid, StatFacts& facts) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int number = 3; number <= kStartTimeField && fields >> field; ++number) {
        if (number == 3) facts.state = field.empty() ? '?' : field[0];
        if (number == kStartTimeField) {
            facts.startTime = std::strtoll(field.c_str(), nullptr, 10);
            return true;
        }
    }
    return false;
}

}  // namespace

ProcessIdentity ThisProcess() {
    ProcessIdentity self;
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) self.host = host;
    self.pid = getpid();
    StatFacts facts;
    if (ReadStat("self", facts)) self.startTime = facts.startTime;
    return self;
}

bool ProcessAlive(const ProcessIdentity& process) {
    if (process.pid <= 0 || process.pid > INT_MAX) return false;
    const auto pid = static_cast<pid_t>(process.pid);
    // EPERM: it exists but belongs to someone else.
    if (kill(pid, 0) != 0 && errno != EPERM) return false;
    StatFacts facts;
    if (!ReadStat(std::to_string(pid), facts)) return true;  // cannot look closer: it may be the owner
    // A zombie has ended; only its parent has not collected it yet.
    if (facts.state == 'Z' || facts.state == 'X') return false;
    return process.startTime == 0 || facts.startTime == process.startTime;
}

std::string LoginName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
        return found->pw_name;
    }
    for (const char* variable : {"LOGNAME", "USER"}) {
        if (const char* value = std::getenv(variable); value && *value) return value;
    }
    return "";
}

}  // namespace qr5820
