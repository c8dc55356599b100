/*
 * Lists the machine's serial ports by scanning the sysfs tty class, keeping only entries that have
 * a device link. The names are sorted so that embedded numbers compare by value, then returned as
 * /dev paths.
 */
#include "platform/system_ports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace qr5820 {
namespace {

// "ttyS2" sorts before "ttyS10".
bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            const auto na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // Leading zeros are dropped so that runs compare by value: "007" becomes "7", and an
            // all-zero run becomes empty.
            const auto ta = na.substr(std::min(na.find_first_not_of('0'), na.size()));
            const auto tb = nb.substr(std::min(nb.find_first_not_of('0'), nb.size()));
            // A shorter trimmed run is the smaller number, so "2" sorts before "10" without
            // converting, however long the digits are.
            if (ta.size() != tb.size()) return ta.size() < tb.size();
            if (ta != tb) return ta < tb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // The name with fewer characters left sorts first. Padded equals such as "ttyS02" and "ttyS2"
    // compare equal both ways.
    return a.size() - i < b.size() - j;
}

}  // namespace

const char kPortListSeparator = ':';

std::vector<std::string> SystemPortNames() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
        // Only ttys with a device behind them are real ports; virtual consoles have none.
        if (fs::exists(entry.path() / "device", ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back("/dev/" + name);
    return paths;
}

}  // namespace qr5820
