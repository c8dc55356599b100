// The loader search on an in-process line with a simulated clock: the speeds it tries and in which order,
// how long each try waits, and the line it leaves behind, without sitting through 19 s of real timeouts.
// (A real search over a silent pseudo-terminal runs end to end in cli.info.silent_port_is_not_read.)

#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"
#include "support/fake_serial_line.h"
#include "support/line_review.h"
#include "support/simulated_clock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

using test::LineEvent;

// A read of the search as the line saw it: the line's speed, and whether the byte came.
struct EntryRead {
    uint32_t baud;
    bool answered;
    bool operator==(const EntryRead&) const = default;
};

void PrintTo(const EntryRead& r, std::ostream* os) { *os << r.baud << (r.answered ? " answered" : " missed"); }

// Every read after the first entry command; each must ask for one byte with the entry's read timeout.
std::vector<EntryRead> EntryReads(const std::vector<LineEvent>& events) {
    std::vector<EntryRead> reads;
    uint32_t baud = 0;
    bool searching = false;
    for (const LineEvent& e : events) {
        if (e.kind == LineEvent::Kind::Configure) baud = e.baud;
        if (e.kind == LineEvent::Kind::Write) searching = true;
        if (e.kind != LineEvent::Kind::Read || !searching) continue;
        EXPECT_EQ(e.requested, 1u);
        EXPECT_EQ(e.timeout.count(), kEntryReadTimeoutMs);
        reads.push_back({baud, !e.bytes.empty()});
    }
    return reads;
}

std::vector<EntryRead> Misses(uint32_t baud) { return std::vector<EntryRead>(kEntryAttempts, {baud, false}); }

TEST(LoaderSearch, GivesUpAfterEveryTrialSpeedOnceInOrder) {
    const std::vector<uint32_t> usual(kTrialBauds.begin(), kTrialBauds.end());
    const struct {
        const char* name;
        uint32_t firstTrialBaud;
        std::vector<uint8_t> answers;  // FakeSerialLine script; silence once it runs out
        std::vector<uint32_t> order;
        uint32_t synBaud;  // the trial speed whose SYN comes, with no ACK after it; 0: nothing ever comes
    } cases[] = {
        {"silent line", 0, {}, usual, 0},
        {"SYN at the first trial speed, never the ACK", 0, {1, kSyn}, usual, 9600},
        {"silent line, 38400 first", 38400, {}, {38400, 9600, 19200, 4800, 2400, 1200, 57600}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimulatedClock clock;
        test::FakeSerialLine line(c.answers, clock);
        LoaderLink link(line, clock);
        (void)link.SetPortPath("fake");
        ASSERT_EQ(link.SetFirstTrialBaud(c.firstTrialBaud), 1);
        ASSERT_EQ(link.Open(), 1);
        ASSERT_EQ(link.SetReadTimeout(2000), 1);

        EXPECT_EQ(link.Connect(), 1);
        EXPECT_EQ(link.AnsweredBaud(), 0u);
        EXPECT_EQ(link.GetReadTimeout(), 2000);  // restored
        EXPECT_EQ(link.LineSettingsText(), std::to_string(c.order.back()) + ",N,8,2");
        EXPECT_TRUE(link.IsOpen());  // closing is the caller's business

        EXPECT_EQ(test::ReviewLine(line.Events()).entryBauds, c.order);
        std::vector<EntryRead> expected;
        for (uint32_t baud : c.order) {
            const bool syn = baud == c.synBaud;
            if (syn) expected.push_back({baud, true});
            const auto misses = Misses(syn ? kWorkingBaud : baud);  // after a SYN the ACK is awaited at 19200
            expected.insert(expected.end(), misses.begin(), misses.end());
        }
        EXPECT_EQ(EntryReads(line.Events()), expected);
        (void)link.Close();
    }
}

}  // namespace
}  // namespace qr5820
