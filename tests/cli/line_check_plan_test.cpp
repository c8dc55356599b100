// What `qr5820 line-check` sends: its speeds and its test patterns.

#include "cli/line_check/line_check_plan.h"
#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qr5820 {
namespace {

// True when the byte occurs anywhere in kEntryCommand.
bool InEntryCommand(uint8_t value) {
    return std::find(kEntryCommand.begin(), kEntryCommand.end(), value) != kEntryCommand.end();
}

TEST(LineCheckPatterns, HoldNoByteOfTheEntryCommandAndEveryOtherValue) {
    // Far beyond one cycle, so that the pattern's wrap-around is covered too.
    const std::vector<uint8_t> stream = TestPattern(0, 5000);
    for (size_t i = 0; i < stream.size(); ++i) ASSERT_FALSE(InEntryCommand(stream[i])) << "byte " << i;

    const std::set<uint8_t> entry(kEntryCommand.begin(), kEntryCommand.end());
    // One cycle is 256 minus the number of distinct entry-command values. Within it, every other
    // byte value appears exactly once, so no value repeats before all of them have come.
    const std::vector<uint8_t> cycle = TestPattern(0, 256 - entry.size());
    const std::set<uint8_t> values(cycle.begin(), cycle.end());
    EXPECT_EQ(values.size(), cycle.size()) << "a value comes twice before every value has come";
    for (unsigned value = 0; value < 256; ++value)
        EXPECT_EQ(values.count(static_cast<uint8_t>(value)), entry.count(static_cast<uint8_t>(value)) ? 0u : 1u)
            << "value " << value;
}

TEST(LineCheckPatterns, PiecesFollowOnAsOneStream) {
    const std::vector<uint8_t> whole = TestPattern(300, 400);
    std::vector<uint8_t> pieces = TestPattern(300, 1);
    // After a one-byte piece at 300, frame-sized pieces run from 301 up to 700, and the last piece
    // is cut short by min. Their join must equal one call of 400 bytes from 300, so each byte
    // depends only on its absolute offset.
    for (size_t offset = 301; offset < 700; offset += FrameBytes()) {
        const std::vector<uint8_t> piece = TestPattern(offset, std::min(FrameBytes(), 700 - offset));
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(pieces, whole);
}

TEST(LineCheckSpeeds, EveryTrialAndTransferSpeedOnceSlowestFirst) {
    const std::vector<CheckSpeed> speeds = LineCheckSpeeds();
    std::set<uint32_t> wanted(kTrialBauds.begin(), kTrialBauds.end());
    // Collecting into a set merges any baud that is both a trial baud and a speed code's baud, and
    // sorts ascending. That is the "once, slowest first" order the list must match.
    for (int code = 1; code <= 7; ++code) wanted.insert(BaudForSpeedCode(code));
    std::vector<uint32_t> bauds;
    for (const CheckSpeed& s : speeds) bauds.push_back(s.baud);
    EXPECT_EQ(bauds, std::vector<uint32_t>(wanted.begin(), wanted.end()));

    for (const CheckSpeed& s : speeds) {
        const bool trial = std::find(kTrialBauds.begin(), kTrialBauds.end(), s.baud) != kTrialBauds.end();
        EXPECT_EQ(s.trial, trial) << s.baud;
        // A speed code of 0 means the speed has none, and only bauds below 19200 may lack one.
        if (s.speedCode != 0) EXPECT_EQ(BaudForSpeedCode(s.speedCode), s.baud);
        else EXPECT_TRUE(s.baud < 19200) << s.baud << " has no speed code";
    }
}

TEST(LineCheckSpeeds, SayWhatAWriteUsesThemFor) {
    const struct {
        CheckSpeed speed;
        const char* text;
    } rows[] = {
        {{9600, true, 0}, "trial"},
        {{19200, true, 1}, "trial, code 1"},
        {{115200, false, 4}, "code 4 Normal"},
        {{230400, false, 5}, "code 5 High"},
        {{921600, false, 7}, "code 7"},
    };
    for (const auto& row : rows) EXPECT_EQ(SpeedUseText(row.speed), row.text) << row.speed.baud;
}

}  // namespace
}  // namespace qr5820
