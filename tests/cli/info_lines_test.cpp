// Every line `qr5820 info` prints for one radio, rendered from what the radio said and the firmware a write
// would use: a table of whole outputs, so that a doubled blank, an empty version or a cut record shows.

#include "cli/info/info_report.h"
#include "update/prewrite_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace qr5820 {
namespace {

// Every expected output starts with this port, followed by a colon.
constexpr const char* kPort = "/dev/ttyUSB0";

template <typename Record>
Record Padded(const std::string& text, uint8_t pad) {
    Record record;
    record.fill(pad);
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

struct Said {
    std::string model = "PZV7731A";  // padded with 0xFF, as the expected record is
    std::string boot = "B1.00.00";    // padded with 0xFF
    std::string firmware = "V0.99.00";  // padded with 0x00; "erased": 16 x 0xFF
    // "PZV7731A" fills bytes 0 to 7, byte 8 keeps the 0xFF pad, and offset 9 puts 45 55 right
    // after it, as the row's "FF 45 55" shows.
    size_t modelBytesAfterPad = 0;      // > 0: "EU" written after the first pad byte, at this offset
};

// Builds the result of a read in which the radio answered every question: loader found, identity,
// boot version and firmware info all read.
InfoResult Read(const Said& said, bool bootCheck = false) {
    InfoResult r;
    r.port = kPort;
    r.outcome = "read";
    r.facts.loaderBaud = 38400;
    r.facts.identityRead = true;
    auto model = Padded<std::array<uint8_t, 16>>(said.model, 0xFF);
    if (said.modelBytesAfterPad) std::copy_n("EU", 2, model.begin() + said.modelBytesAfterPad);
    std::copy(model.begin(), model.end(), r.facts.identity.begin());
    // The model matches only if the record equals the expected model record byte for byte, pad
    // bytes included.
    r.facts.modelMatches = std::equal(kExpectedModelRecord.begin(), kExpectedModelRecord.end(), model.begin());
    r.facts.bootVersionRead = true;
    r.facts.bootVersion = Padded<BootVersionAnswer>(said.boot, 0xFF);
    r.facts.firmwareInfoRead = true;
    // "erased" leaves the whole firmware record 0xFF, which renders as "No Data"; an empty string
    // gives an all-zero record, which renders as "(blank)".
    r.facts.firmwareInfo = said.firmware == "erased"
                               ? Padded<std::array<uint8_t, kFirmwareInfoSize>>("", 0xFF)
                               : Padded<std::array<uint8_t, kFirmwareInfoSize>>(said.firmware, 0x00);
    UpdaterState firmware;
    // The firmware a write would use is always V1.00.00 with boot B1.00.00, so each verdict
    // compares the radio against these.
    firmware.mainVersion = Padded<Version>("V1.00.00", 0x00);
    firmware.bootVersion = Padded<Version>("B1.00.00", 0x00);
    // With bootCheck set, the summary also compares the boot versions, which is what adds the boot
    // line in the boot_rewritten case.
    r.summary = SummarizeRadio(r.facts, firmware, bootCheck);
    return r;
}

struct LinesCase {
    const char* name;
    InfoResult result;
    std::string text;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// Labels fill columns 0 to 20 (two blanks, the label, then blanks), so every value starts at
// column 21.
constexpr const char* kLoader = "  Loader found at    38400 baud\n";
constexpr const char* kOurModel = "  Model              PZV7731A (this updater's model)\n";
constexpr const char* kBoot = "  Boot version       B1.00.00\n";

// The output for a radio of the right model: the verdict on the first line, then loader, model,
// boot, firmware and what a write would do.
std::string Lines(const std::string& verdict, const std::string& firmware, const std::string& wouldText) {
    return std::string(kPort) + ": " + verdict + "\n" + kLoader + kOurModel + kBoot + "  Firmware           " +
           firmware + "\n  A write would      pass the model check; " + wouldText + "\n";
}

// Each case sets only the fields it changes; the others keep the defaults from `Said`.
const LinesCase kCases[] = {
    {"older", Read({}), Lines("would update V0.99.00 -> V1.00.00", "COMMON V0.99.00",
                              "keep the firmware type; change the version V0.99.00 -> V1.00.00")},
    {"nine_before_ten_by_value", Read({.firmware = "V1.00.10"}),
     Lines("would go back V1.00.10 -> V1.00.00", "COMMON V1.00.10",
           "keep the firmware type; change the version V1.00.10 -> V1.00.00")},
    {"lowercase_letter_orders_by_numbers", Read({.firmware = "v0.99.00"}),
     Lines("would update v0.99.00 -> V1.00.00", "v v0.99.00",
           "keep the firmware type; change the version v0.99.00 -> V1.00.00")},
    {"same_numbers_another_type", Read({.firmware = "D1.00.00"}),
     Lines("would change D1.00.00 -> V1.00.00 (firmware type DMR -> COMMON)", "DMR D1.00.00",
           "change the firmware type DMR -> COMMON; change the version D1.00.00 -> V1.00.00")},
    {"blank_version_is_named", Read({.firmware = ""}),
     Lines("would change (blank) -> V1.00.00", "(blank)", "keep the firmware type; change the version (blank) -> V1.00.00")},
    {"no_firmware", Read({.firmware = "erased"}),
     Lines("would write V1.00.00 (the radio reports no firmware)", "No Data",
           "keep the firmware type; change the version No Data -> V1.00.00")},
    {"already", Read({.firmware = "V1.00.00"}),
     Lines("already V1.00.00", "COMMON V1.00.00", "keep the firmware type; keep the version")},
    {"boot_rewritten", Read({.boot = "B0.90.00", .firmware = "V1.00.00"}, true),
     std::string(kPort) + ": already V1.00.00; boot program B0.90.00 -> B1.00.00\n" + kLoader + kOurModel +
         "  Boot version       B0.90.00\n  Firmware           COMMON V1.00.00\n"
         "  A write would      pass the model check; keep the firmware type; keep the version\n"
         "  Boot program       would be rewritten\n"},
    // Another market's record agrees with ours up to the first pad byte: what follows must show.
    {"another_market_after_the_pad", Read({.modelBytesAfterPad = 9}),
     std::string(kPort) + ": wrong model: a write would be refused\n" + kLoader +
         "  Model              PZV7731A<FF>EU (another model or market)\n"
         "  Model bytes        50 5A 56 37 37 33 31 41 FF 45 55 FF FF FF FF FF\n"},
    {"another_model", Read({.model = "QX100"}),
     std::string(kPort) + ": wrong model: a write would be refused\n" + kLoader +
         "  Model              QX100 (another model or market)\n"
         "  Model bytes        51 58 31 30 30 FF FF FF FF FF FF FF FF FF FF FF\n"},
};

class InfoLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(InfoLinesTest, RendersEveryLine) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(InfoText(c.result), c.text);
    // No line a person reads holds a doubled blank after its label column or ends in a blank.
    const std::string text = InfoText(c.result);
    // Walks the text one line at a time; a last line with no newline after it would not be
    // checked.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        // Values start at the first non-blank at or after column 21; a line shorter than that
        // searches from its own end and so finds nothing.
        const size_t valueAt = line.find_first_not_of(' ', std::min(line.size(), size_t{21}));
        // A double blank inside the value counts as an error, while the blanks that pad the label
        // column are allowed.
        EXPECT_EQ(line.find("  ", valueAt == std::string::npos ? line.size() : valueAt), std::string::npos) << line;
        EXPECT_NE(line.back(), ' ') << line;
    }
}

TEST(InfoJson, NamesTheModelBytesAsSaid) {
    // The same model record as the table's wrong-model row; the JSON must name it with the pad
    // byte marked and list every one of its bytes.
    const std::string json = InfoJson(Read({.modelBytesAfterPad = 9}));
    EXPECT_NE(json.find("\"model\":\"PZV7731A<FF>EU\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"model_bytes\":\"50 5A 56 37 37 33 31 41 FF 45 55 FF FF FF FF FF\""), std::string::npos)
        << json;
}

TEST(InfoTable, EveryCellHasATextAndColumnsFitTheirWidestCell) {
    InfoResult wrongModel = Read({.modelBytesAfterPad = 9});
    wrongModel.port = "/dev/ttyUSB1";
    InfoResult notRead;
    notRead.port = "/dev/ttyUSB2";
    notRead.outcome = "failed";
    // Each column is as wide as its widest cell plus one blank: "PZV7731A<FF>EU" is 14 characters,
    // so the Model column is 15; missing values show as "-".
    EXPECT_EQ(InfoTable({Read({}), wrongModel, notRead}),
              "\n"
              "Port         Model          Boot     Firmware Verdict\n"
              "/dev/ttyUSB0 PZV7731A       B1.00.00 V0.99.00 would update V0.99.00 -> V1.00.00\n"
              "/dev/ttyUSB1 PZV7731A<FF>EU -        -        wrong model: a write would be refused\n"
              "/dev/ttyUSB2 -              -        -        not read: failed\n");
}

// Each case's name becomes its test name in the report.
INSTANTIATE_TEST_SUITE_P(Radios, InfoLinesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
