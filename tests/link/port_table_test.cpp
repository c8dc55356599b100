// Port numbers keep their device for the whole run while adapters come and go.

#include "platform/port_table.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qr5820 {
namespace {

using Table = std::vector<std::string>;

// A table's index plus one is a port number, and an empty entry is a number with no device.
struct NumberingCase {
    const char* name;
    Table numbered;  // the table as the run first read it
    Table current;   // what the system lists now
    Table expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

// A new name is appended after the table. A name at a position that is empty in the table, as COM2
// in slot 2, fills that slot, and names no longer listed keep their place. With an empty table,
// the system list is taken as it stands, blanks and repeats included.
const NumberingCase kNumberingCases[] = {
    {"first_reading_takes_the_system_order", {}, {"/dev/ttyS0", "/dev/ttyUSB0"}, {"/dev/ttyS0", "/dev/ttyUSB0"}},
    {"adapter_plugged_in_sorts_first_but_is_added_last",
     {"/dev/ttyUSB1", "/dev/pts/3"},
     {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/pts/3"},
     {"/dev/ttyUSB1", "/dev/pts/3", "/dev/ttyUSB0"}},
    {"unplugged_adapter_keeps_its_number_and_moves_nobody",
     {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/pts/3"},
     {"/dev/ttyUSB1", "/dev/pts/3"},
     {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/pts/3"}},
    {"replugged_adapter_under_a_new_name_gets_a_new_number",
     {"/dev/ttyUSB0", "/dev/pts/3"},
     {"/dev/ttyUSB1", "/dev/pts/3"},
     {"/dev/ttyUSB0", "/dev/pts/3", "/dev/ttyUSB1"}},
    {"a_free_system_number_is_filled_in_place",
     {"COM1", "", "COM3"},
     {"COM1", "COM2", "COM3"},
     {"COM1", "COM2", "COM3"}},
    {"a_name_given_twice_keeps_both_numbers",
     {},
     {"COM1", "", "COM3", "\\\\.\\COM3", "COM3"},
     {"COM1", "", "COM3", "\\\\.\\COM3", "COM3"}},
    {"a_second_reading_of_a_name_given_twice_adds_nothing",
     {"/dev/ttyS0", "/dev/ttyS0"},
     {"/dev/ttyS0", "/dev/ttyS0"},
     {"/dev/ttyS0", "/dev/ttyS0"}},
    {"a_system_number_beyond_the_table_keeps_its_place",
     {"COM1"},
     {"COM1", "", "", "COM4"},
     {"COM1", "", "", "COM4"}},
};

class PortNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(PortNumbering, KeepsEveryNumberItGave) {
    const NumberingCase& c = GetParam();
    Table numbered = c.numbered;
    AddNewPorts(numbered, c.current);
    EXPECT_EQ(numbered, c.expected);
    // Besides the whole table, each entry that held a device must still hold it at the same index.
    for (size_t i = 0; i < c.numbered.size(); ++i) {
        if (!c.numbered[i].empty()) {
            EXPECT_EQ(numbered[i], c.numbered[i]) << "port " << i + 1 << " changed device";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PortNumbering, ::testing::ValuesIn(kNumberingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of kHighestPortNumber + 10 new names, the first kHighestPortNumber are kept and the rest are
// dropped.
TEST(PortNumberingLimit, NeverHoldsMoreThanTheHighestNumber) {
    Table numbered;
    Table current;
    for (int i = 0; i < kHighestPortNumber + 10; ++i) current.push_back("/dev/ttyX" + std::to_string(i));
    AddNewPorts(numbered, current);
    EXPECT_EQ(numbered.size(), static_cast<size_t>(kHighestPortNumber));
    EXPECT_EQ(numbered.back(), "/dev/ttyX" + std::to_string(kHighestPortNumber - 1));
}

TEST(PortTableOfTheRun, AnEntryThatLeavesTheEnvironmentKeepsItsNumber) {
    const char* saved = std::getenv("QR5820_PORTS");
    const std::string savedPorts = saved ? saved : "";
    setenv("QR5820_PORTS", "/dev/qr5820-a:/dev/qr5820-b", 1);
    PortTable table;
    const Table before = table.Read();
    setenv("QR5820_PORTS", "/dev/qr5820-c:/dev/qr5820-b", 1);
    const Table after = table.Read();
    // The variable is restored before any assertion, because a failed ASSERT returns at once and
    // would leave it set for later tests.
    if (saved) setenv("QR5820_PORTS", savedPorts.c_str(), 1); else unsetenv("QR5820_PORTS");

    // Only the size is bounded, since the table may hold other system ports too, and this assert
    // also keeps std::equal inside after. /dev/qr5820-a keeps its place though no longer listed,
    // and /dev/qr5820-c comes last.
    ASSERT_GE(after.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(after.back(), "/dev/qr5820-c");
}

}  // namespace
}  // namespace qr5820
