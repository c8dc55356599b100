// The order of two versions as people read them: numbers by value, the type letter apart.

#include "update/version_order.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

// A version as the radio pads it (0x00 after the text) or the image holds it (0xFF).
std::vector<uint8_t> Padded(const std::string& text, uint8_t pad = 0x00, size_t size = 8) {
    // The text is copied and then padded with the pad byte up to size. For example, "V1.00.9"
    // (seven bytes) gains one pad byte, and "" becomes eight pad bytes. A text longer than size is
    // kept whole because of std::max.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(std::max(size, bytes.size()), pad);
    return bytes;
}

struct OrderCase {
    const char* name;
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    VersionOrder order;  // of a against b
};

// gtest prints only the case name in failure output, not the byte vectors.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Text order would put "V1.00.10" before "V1.00.9", so ten_after_nine expecting Later pins down
// comparison by numeric value. A missing field counts as zero, and the leading letter is skipped
// rather than compared. Blank, erased or malformed text yields Unordered rather than any order.
const OrderCase kCases[] = {
    {"ten_after_nine", Padded("V1.00.10"), Padded("V1.00.9"), VersionOrder::Later},
    {"nine_before_ten", Padded("V1.00.9"), Padded("V1.00.10"), VersionOrder::Earlier},
    {"major_outranks_minor", Padded("V2.00.00"), Padded("V1.99.99"), VersionOrder::Later},
    {"middle_number_decides_before_the_last", Padded("V1.09.99"), Padded("V1.10.00"), VersionOrder::Earlier},
    {"first_number_decides_first", Padded("V0.99.99"), Padded("V1.00.00"), VersionOrder::Earlier},
    {"missing_field_is_before_one", Padded("V1.00"), Padded("V1.00.01"), VersionOrder::Earlier},
    {"lowercase_letter_changes_nothing", Padded("v1.00.00"), Padded("V1.00.01"), VersionOrder::Earlier},
    {"another_type_same_numbers", Padded("D1.00.00"), Padded("V1.00.00"), VersionOrder::Same},
    {"type_letter_is_no_number", Padded("N0.99.00"), Padded("D1.00.00"), VersionOrder::Earlier},
    {"leading_zeros_are_values", Padded("V1.0.0"), Padded("V1.00.00"), VersionOrder::Same},
    {"missing_field_counts_as_zero", Padded("V1.1"), Padded("V1.01.00"), VersionOrder::Same},
    {"erased_padding_like_zero_padding", Padded("V1.00.01", 0xFF), Padded("V1.00.00"), VersionOrder::Later},
    {"no_letter_at_all", Padded("1.00.02"), Padded("V1.00.01"), VersionOrder::Later},
    {"blank_is_no_version", Padded(""), Padded("V1.00.00"), VersionOrder::Unordered},
    {"erased_is_no_version", Padded("", 0xFF), Padded("V1.00.00"), VersionOrder::Unordered},
    {"letters_among_numbers", Padded("V1.0a.00"), Padded("V1.00.00"), VersionOrder::Unordered},
    {"dot_without_number", Padded("V1.00."), Padded("V1.00.00"), VersionOrder::Unordered},
    {"unprintable_byte", Padded("V1\x01" "00.00"), Padded("V1.00.00"), VersionOrder::Unordered},
};

class VersionOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The same pair the other way round gives the opposite order.
VersionOrder Reversed(VersionOrder order) {
    // Earlier and Later swap. Same and Unordered stay as they are, since neither depends on which
    // side comes first.
    if (order == VersionOrder::Earlier) return VersionOrder::Later;
    if (order == VersionOrder::Later) return VersionOrder::Earlier;
    return order;
}

TEST_P(VersionOrderTest, ComparesNumbersByValueBothWays) {
    const OrderCase& c = GetParam();
    // Each pair is checked in both directions, so a comparer that favoured its first or second
    // argument would fail one of the two checks.
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
    EXPECT_EQ(CompareVersions(c.b, c.a), Reversed(c.order));
}

// The case names become test-name suffixes, which is why they are written with underscores and no
// spaces.
INSTANTIATE_TEST_SUITE_P(Versions, VersionOrderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
