// What the station writes without asking: older radios by default, the rest only when a flag says so, and
// never another model.

#include "station/write_policy.h"

#include "update/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace qr5820 {
namespace {

// Copies the text to the front of an N-byte record and fills the rest with the pad byte.
template <size_t N>
std::array<uint8_t, N> Padded(const std::string& text, uint8_t pad) {
    std::array<uint8_t, N> record;
    record.fill(pad);
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

// An image version is eight bytes, padded with zeros.
Version ImageVersion(const std::string& text) { return Padded<8>(text, 0x00); }

// What a radio says: its model, its boot version, its firmware ("" for none).
RadioFacts Radio(const std::string& firmware, const std::string& boot = "B1.00.00",
                 const std::string& model = "PZV7731A") {
    // Sets every read flag to true. The identity begins with the model padded with 0xFF to 16
    // bytes, and modelMatches is true only for the default model. A firmware record is all 0xFF
    // when empty and zero-padded otherwise.
    RadioFacts facts;
    facts.identityRead = true;
    const auto record = Padded<16>(model, 0xFF);
    std::copy(record.begin(), record.end(), facts.identity.begin());
    facts.modelMatches = model == "PZV7731A";
    facts.bootVersionRead = true;
    facts.bootVersion = Padded<16>(boot, 0xFF);
    facts.firmwareInfoRead = true;
    facts.firmwareInfo = firmware.empty() ? Padded<16>("", 0xFF) : Padded<16>(firmware, 0x00);
    return facts;
}

struct Row {
    const char* name;
    RadioFacts radio;
    WritePolicy policy;
    bool write;
    std::string reason;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Each flag left unnamed in a designated initializer stays at its default, so kDefault is the case
// where no flag is given.
constexpr WritePolicy kDefault{};
constexpr WritePolicy kRewriteSame{.rewriteSame = true};
constexpr WritePolicy kDowngrade{.downgrade = true};
constexpr WritePolicy kTypeChange{.typeChange = true};
constexpr WritePolicy kBoot{.boot = true};

// Expected decisions: an older version is written by default. An equal version needs rewriteSame.
// A later version, or one that cannot be compared, needs downgrade. A different type letter needs
// typeChange, but an unknown letter does not count as a type change. A different boot program is
// written only with boot, and an older firmware adds its part before the boot part, separated by a
// semicolon. Another model is refused even with all four flags set.
const Row kRows[] = {
    {"older_is_written", Radio("V0.99.00"), kDefault, true, "V0.99.00 -> V1.00.00"},
    {"older_by_number_value", Radio("V0.99.99"), kDefault, true, "V0.99.99 -> V1.00.00"},
    {"no_firmware_is_written", Radio(""), kDefault, true, "the radio reports no firmware; writing V1.00.00"},
    {"equal_is_left_alone", Radio("V1.00.00"), kDefault, false, "already V1.00.00 (--rewrite-same writes it)"},
    {"equal_with_rewrite_same", Radio("V1.00.00"), kRewriteSame, true, "V1.00.00 again"},
    {"later_is_left_alone", Radio("V1.00.10"), kDefault, false,
     "holds V1.00.10, later than V1.00.00 (--downgrade writes it)"},
    {"later_with_downgrade", Radio("V1.00.10"), kDowngrade, true, "V1.00.10 -> V1.00.00 (back to an earlier version)"},
    {"other_type_is_left_alone", Radio("D0.50.00"), kDefault, false,
     "firmware type DMR -> COMMON (--type-change writes it)"},
    {"other_type_with_type_change", Radio("D1.20.00"), kTypeChange, true,
     "firmware type DMR -> COMMON, D1.20.00 -> V1.00.00"},
    {"no_version_is_left_alone", Radio("V1.0A"), kDefault, false,
     "holds V1.0A, not a version to compare (--downgrade writes it)"},
    {"no_version_with_downgrade", Radio("V1.0A"), kDowngrade, true, "V1.0A -> V1.00.00"},
    {"unknown_type_letter_is_no_type_change", Radio("X0.10.00"), kDefault, true, "X0.10.00 -> V1.00.00"},
    {"equal_with_another_boot_program_and_boot", Radio("V1.00.00", "B0.90.00"), kBoot, true,
     "boot program B0.90.00 -> B1.00.00"},
    {"equal_with_another_boot_program_without_boot", Radio("V1.00.00", "B0.90.00"), kDefault, false,
     "already V1.00.00 (--rewrite-same writes it)"},
    {"older_with_another_boot_program_and_boot", Radio("V0.99.00", "B0.90.00"), kBoot, true,
     "V0.99.00 -> V1.00.00; boot program B0.90.00 -> B1.00.00"},
    {"another_model_is_refused", Radio("V0.99.00", "B1.00.00", "PZV7731B"), kDefault, false, kTextWrongModel},
    {"another_model_whatever_the_flags", Radio("V0.99.00", "B1.00.00", "PZV7731B"),
     WritePolicy{true, true, true, true}, false, kTextWrongModel},
};

class WritePolicyTest : public ::testing::TestWithParam<Row> {};

// Every row uses image firmware V1.00.00 and boot program B1.00.00, and the reason must match
// exactly.
TEST_P(WritePolicyTest, DecidesAndSaysWhy) {
    const Row& row = GetParam();
    const PolicyDecision d = DecideWrite(row.radio, ImageVersion("V1.00.00"), ImageVersion("B1.00.00"), row.policy);
    EXPECT_EQ(d.write, row.write);
    EXPECT_EQ(d.reason, row.reason);
}

INSTANTIATE_TEST_SUITE_P(Policy, WritePolicyTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The decision also reports the model and the firmware before and after. For another model, before
// is left empty. A radio without firmware reports "No Data".
TEST(WritePolicy, NamesWhatTheRadioSaid) {
    const PolicyDecision older = DecideWrite(Radio("V0.99.00"), ImageVersion("V1.00.00"), ImageVersion("B1.00.00"), {});
    EXPECT_EQ(older.model, "PZV7731A");
    EXPECT_EQ(older.before, "V0.99.00");
    EXPECT_EQ(older.after, "V1.00.00");
    EXPECT_FALSE(older.typeChange);
    const PolicyDecision other =
        DecideWrite(Radio("V0.99.00", "B1.00.00", "PZV7731B"), ImageVersion("V1.00.00"), ImageVersion("B1.00.00"), {});
    EXPECT_EQ(other.model, "PZV7731B");
    EXPECT_TRUE(other.before.empty()) << "nothing past the identity is read of another model";
    const PolicyDecision none = DecideWrite(Radio(""), ImageVersion("V1.00.00"), ImageVersion("B1.00.00"), {});
    EXPECT_EQ(none.before, "No Data");
}

}  // namespace
}  // namespace qr5820
