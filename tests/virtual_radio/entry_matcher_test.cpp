/*
 * Drives EntryMatcher one byte at a time over hand-built streams and checks which entry commands
 * it reports and at what position each began. Feed returns a start only when a command's last byte
 * arrives. Noise or broken and repeated starts before a command must not shift the reported
 * position. An incomplete or altered command must yield nothing.
 */
#include "virtual-radio/entry_matcher.h"

#include "named_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Join(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// The command as a byte vector, so that rows can join it with noise or with further copies.
const std::vector<std::uint8_t> kEntry(kEntryCommand.begin(), kEntryCommand.end());

struct StreamCase {
    const char* name;
    std::vector<std::uint8_t> stream;
    std::vector<std::int64_t> starts;  // positions of the entry commands found
};

class EntryMatcherStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(EntryMatcherStreams, FindEachCommandAndWhereItBegan) {
    const StreamCase& c = GetParam();
    EntryMatcher matcher;
    std::vector<std::int64_t> found;
    for (std::size_t i = 0; i < c.stream.size(); ++i) {
        // The position stands in for the arrival time.
        if (auto start = matcher.Feed(c.stream[i], static_cast<std::int64_t>(i))) found.push_back(*start);
    }
    // TwiceInARow expects {0, 8}: the second copy begins right after the first, so the command is
    // eight bytes long and the matcher must be ready again at once after a match.
    EXPECT_EQ(found, c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EntryMatcherStreams,
    ::testing::Values(
        StreamCase{"Alone", kEntry, {0}},
        StreamCase{"AfterNoise", Join({{0x00, 0xFF}, Bytes("xyz"), kEntry}), {5}},
        StreamCase{"AfterAnAbandonedStart", Join({Bytes("GFTWO"), kEntry}), {5}},
        StreamCase{"AfterARepeatedFirstLetter", Join({Bytes("G"), kEntry}), {1}},
        StreamCase{"TwiceInARow", Join({kEntry, kEntry}), {0, 8}},
        StreamCase{"LastByteWrong", Join({Bytes("GFTWOT\x91"), Bytes("\x14")}), {}},
        StreamCase{"TextWithoutItsTwoBytes", Bytes("GFTWOTGFTWOT"), {}},
        StreamCase{"CutShort", std::vector<std::uint8_t>(kEntry.begin(), kEntry.end() - 1), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820::virtual_radio
