// The words for other programs on a port: the notice before a port is used when other users' processes could
// not be checked, rendered whole for the cases a bench meets.

#include "update/port_sharing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

// One parameterized case holds the ports about to be used, the result of the holder search, and
// the exact notice expected.
struct NoticeCase {
    const char* name;
    std::vector<std::string> paths;
    HolderSearch search;
    std::string text;
};

// gtest calls this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

// A search in which these processes of other users could not be examined.
HolderSearch Unchecked(std::vector<PortHolder> processes) {
    HolderSearch search;
    search.unchecked = std::move(processes);
    return search;
}

// A search in which other users' processes are hidden altogether.
HolderSearch Hidden() {
    HolderSearch search;
    search.hidden = true;
    return search;
}

const std::string kRisk =
    " A program sharing the line takes bytes of the radio's answers and sends its own; a write broken off by it "
    "leaves the radio without working firmware.\n";
// kEnd stops mid-sentence; each case appends its port list and the closing period.
const std::string kEnd = "`sudo qr5820 ports` names every program that has a port open. Go on only when no other "
                         "program uses ";

// An empty search yields an empty notice. The count is singular for one process ("1 process of
// another user"). systemd and sshd are counted but not listed. The gpsd and agetty advice repeats
// for each port, while ModemManager's appears once. Two ports are joined with "and".
const NoticeCase kCases[] = {
    {"everything_checked", {"/dev/ttyUSB0"}, {}, ""},
    {"nothing_known_runs", {"/dev/ttyUSB0"}, Unchecked({{1, "systemd"}, {612, "sshd"}}),
     "The open files of 2 processes of other users could not be checked (only root may see them), so a program "
     "that has /dev/ttyUSB0 open may have been missed." + kRisk +
         "None of the programs known to take serial ports (ModemManager, brltty, gpsd, a serial getty and the like) "
         "runs now.\n" + kEnd + "/dev/ttyUSB0."},
    {"known_programs_with_advice_per_port", {"/dev/ttyUSB0", "/dev/ttyS1"},
     Unchecked({{1, "systemd"}, {612, "ModemManager"}, {700, "gpsd"}, {801, "agetty"}}),
     "The open files of 4 processes of other users could not be checked (only root may see them), so a program "
     "that has /dev/ttyUSB0 and /dev/ttyS1 open may have been missed." + kRisk +
         "Running now and known to take serial ports:\n"
         "  ModemManager (pid 612): sudo systemctl stop ModemManager (it probes new serial adapters for modems)\n"
         "  gpsd (pid 700): sudo gpsdctl remove /dev/ttyUSB0\n"
         "  gpsd (pid 700): sudo gpsdctl remove /dev/ttyS1\n"
         "  agetty (pid 801): sudo systemctl stop serial-getty@ttyUSB0 (a login prompt on a serial line)\n"
         "  agetty (pid 801): sudo systemctl stop serial-getty@ttyS1 (a login prompt on a serial line)\n" +
         kEnd + "/dev/ttyUSB0 and /dev/ttyS1."},
    {"terminal_program_of_another_user", {"/dev/ttyUSB0"}, Unchecked({{4242, "minicom"}}),
     "The open files of 1 process of another user could not be checked (only root may see them), so a program "
     "that has /dev/ttyUSB0 open may have been missed." + kRisk +
         "Running now and known to take serial ports:\n  minicom (pid 4242): end it where it runs (or sudo kill 4242)\n" +
         kEnd + "/dev/ttyUSB0."},
    {"processes_hidden", {"/dev/ttyUSB0"}, Hidden(),
     "This system hides other users' processes from you, so a program of theirs that has /dev/ttyUSB0 open cannot "
     "be seen." + kRisk + kEnd + "/dev/ttyUSB0."},
};

class UncheckedHoldersTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(UncheckedHoldersTest, RendersTheWholeNotice) {
    const NoticeCase& c = GetParam();
    EXPECT_EQ(UncheckedHoldersText(c.paths, c.search), c.text);
}

// The name generator uses each case's name, so instances read as
// Benches/UncheckedHoldersTest.RendersTheWholeNotice/<name>.
INSTANTIATE_TEST_SUITE_P(Benches, UncheckedHoldersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no holders the text is the bare phrase; otherwise each holder appears as "pid N: name", in
// the given order, joined by "; " inside parentheses.
TEST(InUse, NamesEveryHolder) {
    EXPECT_EQ(InUseText({}), "in use by another program");
    EXPECT_EQ(InUseText({{4242, "minicom"}, {17, "ModemManager"}}),
              "in use by another program (pid 4242: minicom; pid 17: ModemManager)");
}

}  // namespace
}  // namespace qr5820
