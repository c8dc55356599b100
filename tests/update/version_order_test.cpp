// Versions in the order a person reads them: numbers by value, the type letter apart.

#include "update/version_order.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qr5820 {
namespace {

struct OrderCase {
    const char* name;
    const char* earlier;
    const char* later;  // equal to `earlier` in order when `same` is set
    bool same = false;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrderCases[] = {
    {"last_number_by_value_not_by_character", "V1.00.9", "V1.00.10"},
    {"middle_number_decides_before_the_last", "V1.09.99", "V1.10.00"},
    {"first_number_decides_first", "V0.99.99", "V1.00.00"},
    {"leading_zeros_do_not_count", "V1.00.07", "V1.0.7", true},
    {"a_missing_number_counts_as_zero", "V1.00", "V1.00.00", true},
    {"a_missing_number_is_before_one", "V1.00", "V1.00.01"},
    {"type_letter_is_no_age", "V1.00.00", "D1.00.00", true},
    {"type_letter_is_left_out_of_the_numbers", "D0.99.00", "V1.00.00"},
    {"lowercase_letter_changes_nothing", "v1.00.00", "V1.00.01"},
    {"numbers_longer_than_any_integer", "V99999999999999999999999.0", "V100000000000000000000000.0"},
    {"no_numbers_at_all_is_equal_to_zero", "", "V0.00.00", true},
};

class VersionOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrderTest, ComparesBothWays) {
    const OrderCase& c = GetParam();
    if (c.same) {
        EXPECT_EQ(CompareVersions(c.earlier, c.later), std::strong_ordering::equal);
        EXPECT_EQ(CompareVersions(c.later, c.earlier), std::strong_ordering::equal);
    } else {
        EXPECT_EQ(CompareVersions(c.earlier, c.later), std::strong_ordering::less);
        EXPECT_EQ(CompareVersions(c.later, c.earlier), std::strong_ordering::greater);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
