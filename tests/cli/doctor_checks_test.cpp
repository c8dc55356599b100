// qr5820 doctor's verdicts, from the facts of a bench laid out by each row.

#include "cli/doctor/doctor_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace qr5820 {
namespace {

// A USB serial port whose vendor and product ids show up in the expected lines as "(0403:6001)";
// it has a serial number and the group dialout by default, and nothing tells it to be ignored.
BenchPort UsbPort(const std::string& path, const std::string& serial = "A10K3X", const std::string& group = "dialout") {
    BenchPort port;
    port.path = path;
    port.group = group;
    port.details.devicePath = path;
    port.details.vendorId = "0403";
    port.details.productId = "6001";
    port.details.serialNumber = serial;
    port.modemManagerIgnores = false;
    return port;
}

// A bench where all is well: one adapter, the user in its group, nothing else running.
BenchFacts Healthy() {
    // The user is in dialout, which owns the single port, and no programs are running, so every
    // check finds nothing wrong.
    BenchFacts facts;
    facts.userGroups = {"me", "dialout"};
    facts.ports = {UsbPort("/dev/ttyUSB0")};
    return facts;
}

// One layout of bench facts and the single line CheckBench must produce for it, found by its exact
// text.
struct Row {
    const char* name;
    BenchFacts facts;
    Verdict verdict;
    std::string text;  // the line that the row is about
    std::string fix;   // its fix begins so
};
// Lets gtest print a failing row by its name rather than dumping its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Starts from the healthy bench and applies one change, so each row differs from a bench with no
// faults in just what it names.
template <typename Change>
BenchFacts With(Change change) {
    BenchFacts facts = Healthy();
    change(facts);
    return facts;
}

// Rows whose facts are `Healthy()` check the line that confirms a condition is fine; the others
// each break one fact and expect the line that reports it.
const Row kRows[] = {
    {"modem_manager_not_running", Healthy(), Verdict::Ok, "ModemManager is not running", ""},
    {"modem_manager_probes_the_adapters", With([](BenchFacts& f) { f.runningPrograms = {"ModemManager"}; }),
     Verdict::Problem,
     "ModemManager is running and probes new serial devices, sending them bytes (not told to ignore /dev/ttyUSB0)",
     "sudo systemctl disable --now ModemManager"},
    {"modem_manager_told_to_ignore", With([](BenchFacts& f) {
         f.runningPrograms = {"ModemManager"};
         // Marking the one port as ignored is enough for the running program to be judged
         // harmless.
         f.ports[0].modemManagerIgnores = true;
     }),
     Verdict::Ok, "ModemManager is running and told to ignore the adapters", ""},
    {"brltty_installed", With([](BenchFacts& f) { f.brlttyInstalled = true; }), Verdict::Problem,
     "brltty is installed: it claims common USB-serial adapters (CH340, CP210x) as braille displays",
     "sudo apt-get remove brltty"},
    {"brltty_running", With([](BenchFacts& f) {
         f.brlttyInstalled = true;
         // The program is both installed and running, and the line reports both states.
         f.runningPrograms = {"brltty"};
     }),
     Verdict::Problem,
     "brltty is installed and running: it claims common USB-serial adapters (CH340, CP210x) as braille displays",
     "sudo apt-get remove brltty"},
    {"user_in_the_ports_group", Healthy(), Verdict::Ok, "you are in the groups that own the serial ports", ""},
    {"user_not_in_dialout", With([](BenchFacts& f) { f.userGroups = {"me"}; }), Verdict::Problem,
     "you are not in the group 'dialout' that owns /dev/ttyUSB0", "sudo usermod -aG dialout $USER"},
    {"port_owned_by_root_is_not_joined", With([](BenchFacts& f) {
         f.userGroups = {"me"};
         // With the port owned by root, joining the group is not the advice; the advice changes to
         // a udev rule.
         f.ports[0].group = "root";
     }),
     Verdict::Problem, "you are not in the group 'root' that owns /dev/ttyUSB0",
     "ask the administrator for a udev rule"},
    {"root_needs_no_group", With([](BenchFacts& f) {
         f.userGroups = {"root"};
         // Administrator rights are what let every port in here, not membership in dialout.
         f.privileged = true;
     }),
     Verdict::Ok, "running with administrator rights: every port's group lets you in", ""},
    {"adapter_without_serial_number", With([](BenchFacts& f) { f.ports[0].details.serialNumber.clear(); }),
     Verdict::Note,
     "/dev/ttyUSB0 (0403:6001) reports no serial number: its slot follows the USB socket it is plugged into",
     "keep each adapter in its socket"},
    {"free_port", Healthy(), Verdict::Ok, "/dev/ttyUSB0 \u2014 (0403:6001): no other program holds it", ""},
    {"port_held_by_another_program", With([](BenchFacts& f) { f.ports[0].holders = {{4242, "minicom"}}; }),
     Verdict::Problem, "/dev/ttyUSB0 is held by pid 4242 (minicom)", "close that program"},
    {"latency_timer", With([](BenchFacts& f) { f.ports[0].latencyTimerMs = 16; }), Verdict::Note,
     "/dev/ttyUSB0: latency timer 16 ms; qr5820 sets low-latency mode while it writes",
     "for other programs too: echo 1 | sudo tee /sys/class/tty/ttyUSB0/device/latency_timer"},
    {"no_port", With([](BenchFacts& f) { f.ports.clear(); }), Verdict::Note, "no serial port found",
     "plug in an adapter"},
    {"windows_port_and_its_driver", [] {
         // A Windows bench is built from nothing rather than from `Healthy()`, with one COM port
         // and the driver it reports.
         BenchFacts facts;
         facts.system = BenchSystem::Windows;
         BenchPort port;
         port.path = "COM5";
         port.driver = "\\Device\\VCP0";
         facts.ports = {port};
         return facts;
     }(),
     Verdict::Ok, "COM5: \\Device\\VCP0", ""},
};

class DoctorTest : public ::testing::TestWithParam<Row> {};

TEST_P(DoctorTest, SaysTheVerdictAndTheFix) {
    const Row& row = GetParam();
    const std::vector<DoctorLine> lines = CheckBench(row.facts);
    // The line is matched on its exact text, so any change in wording makes the row fail with a
    // "no line" message.
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const DoctorLine& l) { return l.text == row.text; });
    ASSERT_NE(line, lines.end()) << "no line '" << row.text << "'";
    EXPECT_EQ(line->verdict, row.verdict);
    // The advice only has to start with the row's text; together with the next check, an empty
    // expectation demands no advice at all, and a non-empty one demands some.
    EXPECT_EQ(line->fix.substr(0, row.fix.size()), row.fix);
    EXPECT_EQ(line->fix.empty(), row.fix.empty());
}

// Each row's name becomes its test name, so ctest reports it that way.
INSTANTIATE_TEST_SUITE_P(Doctor, DoctorTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Doctor, WindowsHasNoLinuxChecks) {
    BenchFacts facts;
    facts.system = BenchSystem::Windows;
    facts.runningPrograms = {"ModemManager"};
    // ModemManager is running on this Windows bench, yet no line may mention it.
    for (const DoctorLine& line : CheckBench(facts)) EXPECT_EQ(line.text.find("ModemManager"), std::string::npos);
}

}  // namespace
}  // namespace qr5820
