// What the device watch reports when it looks again: arrivals, departures, a new device under an old name,
// and one device reported twice (Windows lists a port by its driver's interface and by its DOS name).

#include "device_event_print.h"
#include "platform/device_set.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qr5820 {
namespace {

// The key defaults to the path. Entries that share a key are one device, as
// one_port_from_two_sources_counts_once relies on.
SeenDevice Serial(const std::string& path, const std::string& identity, const std::string& key = {}) {
    return {path, key.empty() ? path : key, identity, true, {}};
}

SeenDevice Other(const std::string& path) { return {path, path, {}, false, "not a serial device"}; }

// Only ignored events carry a reason, and it must equal the one that Other gives.
DeviceEvent Arrived(const std::string& path) { return {DeviceChange::Arrived, path, {}}; }
DeviceEvent Left(const std::string& path) { return {DeviceChange::Left, path, {}}; }
DeviceEvent Ignored(const std::string& path) { return {DeviceChange::Ignored, path, "not a serial device"}; }

// Before and now are two successive looks; expected is what the second look reports.
struct RescanCase {
    const char* name;
    std::vector<SeenDevice> before;
    std::vector<SeenDevice> now;
    std::vector<DeviceEvent> expected;
};
void PrintTo(const RescanCase& c, std::ostream* os) { *os << c.name; }

// A device is matched by key and identity. The same name with a new identity leaves and then
// arrives again, and of two entries under one key the one reported as serial counts.
const RescanCase kRescanCases[] = {
    {"nothing_changed", {Serial("COM3", "\\Device\\Serial0")}, {Serial("COM3", "\\Device\\Serial0")}, {}},
    {"adapter_plugged_in", {Serial("COM3", "a")}, {Serial("COM3", "a"), Serial("COM5", "b")}, {Arrived("COM5")}},
    {"adapter_removed", {Serial("COM3", "a"), Serial("COM5", "b")}, {Serial("COM3", "a")}, {Left("COM5")}},
    {"another_adapter_took_the_name_between_two_looks",
     {Serial("COM5", "\\Device\\VCP0")},
     {Serial("COM5", "\\Device\\VCP1")},
     {Left("COM5"), Arrived("COM5")}},
    {"one_port_from_two_sources_counts_once",
     {},
     {Serial("COM5", "x", "COM5"), Serial("\\\\.\\com5", "x", "COM5")},
     {Arrived("COM5")}},
    {"a_second_report_that_it_is_serial_wins",
     {},
     {{"COM7", "COM7", "", false, "no target"}, Serial("COM7", "y")},
     {Arrived("COM7")}},
    {"non_serial_entry_is_ignored_then_leaves",
     {Serial("port1", "188:0")},
     {Serial("port1", "188:0"), Other("README")},
     {Ignored("README")}},
    {"departures_come_before_arrivals",
     {Serial("port1", "188:0")},
     {Serial("port2", "188:1")},
     {Left("port1"), Arrived("port2")}},
};

class RescanTest : public ::testing::TestWithParam<RescanCase> {};

TEST_P(RescanTest, ReportsTheChangesSinceTheLastLook) {
    const RescanCase& c = GetParam();
    DeviceSet set;
    set.Rescan(c.before);
    // The first look's events are not checked; those of the second look must match in order.
    EXPECT_EQ(set.Rescan(c.now), c.expected);
    // A look that finds the same again reports nothing.
    EXPECT_TRUE(set.Rescan(c.now).empty());
}

INSTANTIATE_TEST_SUITE_P(DeviceSet, RescanTest, ::testing::ValuesIn(kRescanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Update looks at one path. The same identity again reports nothing, a new identity reports Left
// then Arrived, and std::nullopt means the path is gone.
TEST(DeviceSet, OneEntryLookedAtAgain) {
    DeviceSet set;
    EXPECT_EQ(set.Update("/s/port1", Serial("/s/port1", "188:0")), std::vector{Arrived("/s/port1")});
    EXPECT_TRUE(set.Update("/s/port1", Serial("/s/port1", "188:0")).empty()) << "a rename onto the same device";
    EXPECT_EQ(set.Update("/s/port1", Serial("/s/port1", "188:1")),
              (std::vector{Left("/s/port1"), Arrived("/s/port1")}));
    EXPECT_EQ(set.Update("/s/port1", std::nullopt), std::vector{Left("/s/port1")});
    EXPECT_TRUE(set.Update("/s/port1", std::nullopt).empty()) << "a name that was never there";
}

TEST(DeviceSet, PortNamesAreOneKeyInEverySpelling) {
    EXPECT_EQ(DeviceSet::PortNameKey("com5"), "COM5");
    EXPECT_EQ(DeviceSet::PortNameKey("\\\\.\\COM12"), "COM12");
    EXPECT_EQ(DeviceSet::PortNameKey("COM5"), DeviceSet::PortNameKey("\\\\.\\com5"));
}

}  // namespace
}  // namespace qr5820
