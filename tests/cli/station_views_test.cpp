// What the station shows: the live table's lines at a terminal's size, and the control lines it reads.

#include "cli/station/control_line.h"
#include "cli/station/live_table.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qr5820 {
namespace {

// Given to LiveTable for both of its function arguments; it returns 0 for any stream, so the tests
// set the table's size only through the arguments they pass to Lines.
int NoTerminal(std::FILE*) { return 0; }

// Only name, key and state are set; every other field keeps SlotView's default unless the fixture
// fills it in afterwards.
SlotView Slot(const std::string& name, const std::string& key, SlotState state) {
    SlotView slot;
    slot.slot = name;
    slot.key = key;
    slot.state = state;
    return slot;
}

class LiveTableTest : public ::testing::Test {
protected:
    // out_ is declared before table_, so the temporary file is already open when table_ receives
    // it as its output stream.
    LiveTableTest() : out_(std::tmpfile()), table_(out_, NoTerminal, NoTerminal) {
        SlotView writing = Slot("pci-0000:00:14.0-usb-0:1.4.2:1.0-port0", "1", SlotState::Writing);
        writing.model = "PZV7731A";
        writing.before = "V0.99.00";
        writing.after = "V1.00.00";
        writing.position = 3968;
        writing.maximum = 7936;
        writing.bytesPerSecond = 20000;
        table_.Changed(writing);
        SlotView done = Slot("port2", "2", SlotState::Done);
        done.outcome = "Writing completed.";
        table_.Changed(done);
        table_.Changed(Slot("port3", "3", SlotState::Searching));
        // The footer test reads these values back as completed 1, failed 0, refused 0 and running
        // 1, with 0.5 shown as "2.0 radios/h".
        table_.Totals(StationTotals{1, 0, 0, 1, 0.5});
    }
    // The file from tmpfile is removed when it is closed.
    ~LiveTableTest() override { std::fclose(out_); }

    std::FILE* out_;
    LiveTable table_;
};

TEST_F(LiveTableTest, WideTerminalShowsEveryColumn) {
    const std::vector<std::string> lines = table_.Lines(160, 40);
    ASSERT_EQ(lines.size(), 5u);  // header, three slots, footer
    EXPECT_NE(lines[0].find("LAST OUTCOME"), std::string::npos);
    // A long by-path name keeps what tells the sockets apart.
    EXPECT_EQ(lines[1].rfind("1   usb-0:1.4.2:1.0-port0   ", 0), 0u) << lines[1];
    // 3968 of 7936 is half, hence 50%; 20000 bytes per second shows as 20.0 kB/s.
    EXPECT_NE(lines[1].find("writing  50%  20.0 kB/s 0:25 left"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("V0.99.00 -> V1.00.00"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Writing completed."), std::string::npos) << lines[2];
    EXPECT_EQ(lines[4].rfind("completed 1  failed 0  refused 0  running 1  2.0 radios/h", 0), 0u) << lines[4];
}

TEST_F(LiveTableTest, NarrowTerminalDropsColumnsAndNeverWraps) {
    // Each width is checked with a strict less-than, so a line may never fill the last column,
    // even at 8 columns.
    for (int columns : {100, 72, 40, 20, 8}) {
        const std::vector<std::string> lines = table_.Lines(columns, 40);
        for (const std::string& line : lines) EXPECT_LT(line.size(), static_cast<size_t>(columns)) << line;
        if (columns <= 72) {
            EXPECT_EQ(lines[0].find("MODEL"), std::string::npos) << "at " << columns;
        }
    }
}

TEST_F(LiveTableTest, ShortTerminalCountsTheSlotsThatDoNotFit) {
    // Five rows leave room for at most four lines: header, one slot row, the "... 2 more slots"
    // line and the footer, so two of the three slots are only counted.
    const std::vector<std::string> lines = table_.Lines(120, 5);
    ASSERT_LE(lines.size(), 4u) << "the table must leave a line of the terminal free";
    EXPECT_NE(lines[lines.size() - 2].find("... 2 more slots"), std::string::npos) << lines[lines.size() - 2];
}

struct ControlRow {
    const char* line;
    bool valid;
    const char* control;
    const char* slot;
};

// Each row gives a line, whether it parses, and the expected fields. Key order and outer spaces
// are free, "stop" needs no slot but "arm" does, escaped quotes come back unescaped, and unknown
// controls, trailing text, non-string values and plain words are refused.
TEST(ControlLines, AreFlatObjectsNamingAControlAndASlot) {
    const ControlRow rows[] = {
        {R"({"control":"disarm","slot":"port1"})", true, "disarm", "port1"},
        {R"(  { "slot" : "3", "control" : "arm" }  )", true, "arm", "3"},
        {R"({"control":"stop"})", true, "stop", ""},
        {R"({"control":"arm","slot":"a \"quoted\" name"})", true, "arm", "a \"quoted\" name"},
        {R"({"control":"arm"})", false, "", ""},
        {R"({"control":"format","slot":"port1"})", false, "", ""},
        {R"({"control":"arm","slot":"port1"} trailing)", false, "", ""},
        {R"({"control":1,"slot":"port1"})", false, "", ""},
        {"arm port1", false, "", ""},
        {"", false, "", ""},
    };
    for (const ControlRow& row : rows) {
        const std::optional<ControlLine> parsed = ParseControlLine(row.line);
        ASSERT_EQ(parsed.has_value(), row.valid) << row.line;
        // A refused line has no fields to compare, so its empty expected strings are never
        // checked.
        if (!parsed) continue;
        EXPECT_EQ(parsed->control, row.control) << row.line;
        EXPECT_EQ(parsed->slot, row.slot) << row.line;
    }
}

}  // namespace
}  // namespace qr5820
