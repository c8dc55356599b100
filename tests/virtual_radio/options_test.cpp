/*
 * Checks the command-line parser and the fault set it fills: defaults, each option's field, fault
 * files, the padding of the 16-byte records, rejected command lines with the text they print, and
 * every fault name with its argument. Parse prepends a program name as argv[0] and points argv at
 * the strings of its own argument vector, which outlives the call. It captures what ParseOptions
 * writes to standard output and standard error, so each test sees the outcome, the filled options
 * and both texts.
 */
#include "virtual-radio/options.h"

#include "named_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

struct Parsed {
    ParseOutcome outcome;
    RadioOptions options;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "qr5820-virtual-radio");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    Parsed parsed{};
    std::ostringstream out;
    std::ostringstream err;
    parsed.outcome = ParseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// The text followed by `pad` up to 16 bytes.
Record16 Padded(const std::string& text, std::uint8_t pad) {
    Record16 record;
    record.fill(pad);
    for (std::size_t i = 0; i < text.size(); ++i) record[i] = static_cast<std::uint8_t>(text[i]);
    return record;
}

TEST(Options, DefaultsDescribeAnIdleRadioOfTheRightModel) {
    const Parsed parsed = Parse({});
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.err;
    const RadioOptions& o = parsed.options;
    EXPECT_EQ(o.entryBaud, 38400u);
    // The model and boot-version records are padded with 0xFF, the firmware-info record with 0x00.
    EXPECT_EQ(o.modelRecord, Padded("PZV7731A", 0xFF));
    EXPECT_EQ(o.bootVersion, Padded("B1.00.00", 0xFF));
    EXPECT_EQ(o.firmwareInfo, Padded("V0.99.00", 0x00));
    EXPECT_FALSE(o.realtime);
    EXPECT_FALSE(o.once);
    EXPECT_TRUE(o.dumpPath.empty());
    EXPECT_TRUE(o.flashInPath.empty());
    EXPECT_TRUE(o.transcriptPath.empty());
    // An empty fault set, with neither a plain fault nor a block-numbered one present.
    EXPECT_FALSE(o.faults.Has(Fault::kNoSyn));
    EXPECT_FALSE(o.faults.Has(Fault::kBlockNak, 1));
}

TEST(Options, EveryOptionReachesItsField) {
    const Parsed parsed = Parse({"--entry-baud", "4800", "--model", "PZV7731B", "--boot-version", "B2.01",
                                 "--fw-info", "N1.02.03", "--realtime", "--dump", "d.bin", "--flash-in", "f.bin",
                                 "--transcript", "t.txt", "--once", "--fault", "verify-nak", "--fault",
                                 "block-nak=7", "--fault", "block-nak=9", "--fault-file", "faults.txt"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.err;
    const RadioOptions& o = parsed.options;
    EXPECT_EQ(o.entryBaud, 4800u);
    EXPECT_EQ(o.modelRecord, Padded("PZV7731B", 0xFF));
    EXPECT_EQ(o.bootVersion, Padded("B2.01", 0xFF));
    EXPECT_EQ(o.firmwareInfo, Padded("N1.02.03", 0x00));
    EXPECT_TRUE(o.realtime);
    EXPECT_TRUE(o.once);
    EXPECT_EQ(o.dumpPath, "d.bin");
    EXPECT_EQ(o.flashInPath, "f.bin");
    EXPECT_EQ(o.transcriptPath, "t.txt");
    EXPECT_EQ(o.faultFilePath, "faults.txt");
    // Repeated --fault options accumulate, and block faults keep their numbers: blocks 7 and 9 are
    // present, while 8 between them is not.
    EXPECT_TRUE(o.faults.Has(Fault::kVerifyNak));
    EXPECT_TRUE(o.faults.Has(Fault::kBlockNak, 7));
    EXPECT_TRUE(o.faults.Has(Fault::kBlockNak, 9));
    EXPECT_FALSE(o.faults.Has(Fault::kBlockNak, 8));
}

TEST(Options, LoopbackOptionsReachTheirFields) {
    const Parsed plain = Parse({"--loopback"});
    ASSERT_EQ(plain.outcome, ParseOutcome::kRun) << plain.err;
    EXPECT_TRUE(plain.options.loopback.enabled);
    // --loopback alone leaves the delay, the damage rate and the damage threshold at zero.
    EXPECT_EQ(plain.options.loopback.delayMs, 0u);
    EXPECT_EQ(plain.options.loopback.damageRate, 0.0);
    EXPECT_EQ(plain.options.loopback.damageAboveBaud, 0u);

    const Parsed parsed = Parse({"--loopback", "--loopback-delay", "16", "--loopback-damage", "0.25",
                                 "--loopback-damage-above", "115200"});
    ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << parsed.err;
    const LoopbackOptions& o = parsed.options.loopback;
    EXPECT_TRUE(o.enabled);
    EXPECT_EQ(o.delayMs, 16u);
    // 0.25 is exact in binary, so exact equality holds after parsing.
    EXPECT_EQ(o.damageRate, 0.25);
    EXPECT_EQ(o.damageAboveBaud, 115200u);
    EXPECT_FALSE(Parse({}).options.loopback.enabled);
}

// The soak names a session's fault in a file; a missing file names none, a bad line is reported.
TEST(Options, AFaultFileAddsItsFaults) {
    const std::string path = (std::filesystem::temp_directory_path() / "qr5820-fault-file-test.txt").string();
    // Blank and whitespace-only lines are skipped; each remaining line is one fault name as
    // --fault takes it.
    std::ofstream(path) << "block-silent=12\n\n  \nfinish-nak\n";
    FaultSet faults;
    std::string error;
    EXPECT_TRUE(AddFaultsFromFile(path, faults, error)) << error;
    EXPECT_TRUE(faults.Has(Fault::kBlockSilent, 12));
    EXPECT_TRUE(faults.Has(Fault::kFinishNak));
    EXPECT_FALSE(faults.Has(Fault::kVerifyNak));

    std::ofstream(path) << "verify-nak\nbogus\n";
    EXPECT_FALSE(AddFaultsFromFile(path, faults, error));
    EXPECT_NE(error.find(path + ":2: unknown fault name 'bogus'"), std::string::npos) << error;

    std::filesystem::remove(path);
    FaultSet none;
    // A missing file succeeds and adds nothing.
    EXPECT_TRUE(AddFaultsFromFile(path, none, error));
    EXPECT_FALSE(none.Has(Fault::kVerifyNak));
}

TEST(Options, RecordsArePaddedToSixteenBytes) {
    struct Row {
        std::vector<std::string> args;
        // A pointer to member lets one table check three different record fields.
        Record16 RadioOptions::*field;
        Record16 expected;
    };
    // Sixteen bytes fill the record with no pad, and "none" for --fw-info gives an all-0xFF record
    // rather than text padded with 0x00.
    const Row rows[] = {
        {{"--model", ""}, &RadioOptions::modelRecord, Padded("", 0xFF)},
        {{"--model", "ABCDEFGHIJKLMNOP"}, &RadioOptions::modelRecord, Padded("ABCDEFGHIJKLMNOP", 0xFF)},
        {{"--boot-version", "B9"}, &RadioOptions::bootVersion, Padded("B9", 0xFF)},
        {{"--fw-info", "D2.00.00"}, &RadioOptions::firmwareInfo, Padded("D2.00.00", 0x00)},
        {{"--fw-info", "none"}, &RadioOptions::firmwareInfo, Padded("", 0xFF)},
    };
    for (const Row& row : rows) {
        const Parsed parsed = Parse(row.args);
        ASSERT_EQ(parsed.outcome, ParseOutcome::kRun) << row.args[0] << " " << row.args[1] << ": " << parsed.err;
        EXPECT_EQ(parsed.options.*row.field, row.expected) << row.args[0] << " " << row.args[1];
    }
}

struct RejectedCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of what the user reads on stderr
};

class RejectedOptions : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedOptions, AreReportedAsErrors) {
    const RejectedCase& c = GetParam();
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.outcome, ParseOutcome::kError);
    // Only part of the message is matched, so each row names the words a user must see.
    EXPECT_NE(parsed.err.find(c.message), std::string::npos) << parsed.err;
}

// Block numbers must fit 32 bits and start at 1: 4294967296 is 2^32 and is rejected, while
// 4294967295 is accepted below. Sector numbers run from 0 to 11, so erase-nak=0 is valid and
// erase-nak=12 is not. Names are case-sensitive, --fault takes exactly one value, the delay and
// damage options need --loopback, and loopback mode excludes faults.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RejectedOptions,
    ::testing::Values(
        RejectedCase{"UnknownFault", {"--fault", "bogus"}, "unknown fault name 'bogus'"},
        RejectedCase{"FaultWithoutItsBlock", {"--fault", "block-nak"}, "block-nak=N needs a decimal N"},
        RejectedCase{"FaultWithAnEmptyBlock", {"--fault", "block-silent="}, "needs a decimal N"},
        RejectedCase{"FaultWithANegativeBlock", {"--fault", "hangup-at-block=-1"}, "needs a decimal N"},
        RejectedCase{"FaultWithTrailingText", {"--fault", "garble-at-block=3x"}, "needs a decimal N"},
        RejectedCase{"FaultBlockTooLarge", {"--fault", "block-nak=4294967296"}, "needs a decimal N"},
        RejectedCase{"FaultAtBlockZero", {"--fault", "block-nak=0"}, "block-nak=N: blocks count from 1"},
        RejectedCase{"FaultWithoutItsSector", {"--fault", "erase-nak"}, "erase-nak=SECTOR needs a decimal SECTOR"},
        RejectedCase{"SectorPastTheLast", {"--fault", "erase-nak=12"}, "sectors are 0 to 11"},
        RejectedCase{"ArgumentOnAPlainFault", {"--fault", "verify-nak=1"}, "takes no argument"},
        RejectedCase{"FaultNameWithAnotherCase", {"--fault", "No-Syn"}, "unknown fault name"},
        RejectedCase{"FaultWithoutAName", {"--fault"}, "--fault"},
        RejectedCase{"EntryBaudNotALineSpeed", {"--entry-baud", "12345"}, "12345"},
        RejectedCase{"EntryBaudNotANumber", {"--entry-baud", "fast"}, "--entry-baud"},
        RejectedCase{"ModelLongerThan16", {"--model", "ABCDEFGHIJKLMNOPQ"}, "--model: at most 16"},
        RejectedCase{"FirmwareInfoLongerThan16", {"--fw-info", "V0.99.00-01234567"}, "--fw-info: at most 16"},
        RejectedCase{"UnknownOption", {"--speed", "3"}, "--speed"},
        RejectedCase{"TwoValuesForOneFault", {"--fault", "no-syn", "end-nak"}, "end-nak"},
        RejectedCase{"LoopbackDelayWithoutLoopback", {"--loopback-delay", "16"}, "requires --loopback"},
        RejectedCase{"LoopbackDamageWithoutLoopback", {"--loopback-damage", "0.1"}, "requires --loopback"},
        RejectedCase{"DamageRateAboveOne", {"--loopback", "--loopback-damage", "1.5"}, "--loopback-damage"},
        RejectedCase{"NegativeLoopbackDelay", {"--loopback", "--loopback-delay", "-3"}, "--loopback-delay"},
        RejectedCase{"FaultsInLoopbackMode", {"--loopback", "--fault", "no-syn"}, "excludes"},
        RejectedCase{"FaultFileInLoopbackMode", {"--loopback", "--fault-file", "f.txt"}, "excludes"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;  // as given on the command line
    Fault fault;
    // The block or sector number, and 0 for faults that take none.
    std::uint32_t argument;
};

class AcceptedFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AcceptedFaults, ActOnlyWhereTheyWereAimed) {
    const FaultCase& c = GetParam();
    FaultSet faults;
    std::string error;
    // Add parses the same name=value text as --fault.
    ASSERT_TRUE(faults.Add(c.name, error)) << error;
    EXPECT_TRUE(faults.Has(c.fault, c.argument));
    // The next argument up must not match. For the row with 4294967295 the uint32_t sum wraps to
    // 0, and for plain faults it asks for argument 1, which must not match either.
    EXPECT_FALSE(faults.Has(c.fault, c.argument + 1));
    // Any fault other than the one added, to show that Add sets nothing else.
    const Fault other = c.fault == Fault::kNoSyn ? Fault::kEndNak : Fault::kNoSyn;
    EXPECT_FALSE(faults.Has(other));
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedFaults,
    ::testing::Values(FaultCase{"no-syn", Fault::kNoSyn, 0},
                      FaultCase{"no-entry-ack", Fault::kNoEntryAck, 0},
                      FaultCase{"identity-no-ack", Fault::kIdentityNoAck, 0},
                      FaultCase{"wrong-model", Fault::kWrongModel, 0},
                      FaultCase{"boot-silent", Fault::kBootSilent, 0},
                      FaultCase{"fwinfo-silent", Fault::kFwInfoSilent, 0},
                      FaultCase{"speed-nak", Fault::kSpeedNak, 0},
                      FaultCase{"speed-no-confirm", Fault::kSpeedNoConfirm, 0},
                      FaultCase{"speed-one-confirm", Fault::kSpeedOneConfirm, 0},
                      FaultCase{"erase-nak=11", Fault::kEraseNak, 11},
                      FaultCase{"erase-nak=0", Fault::kEraseNak, 0},
                      FaultCase{"block-nak=1", Fault::kBlockNak, 1},
                      FaultCase{"block-silent=7936", Fault::kBlockSilent, 7936},
                      FaultCase{"block-nak=4294967295", Fault::kBlockNak, 4294967295},
                      FaultCase{"hangup-at-block=12", Fault::kHangupAtBlock, 12},
                      FaultCase{"garble-at-block=3", Fault::kGarbleAtBlock, 3},
                      FaultCase{"verify-nak", Fault::kVerifyNak, 0},
                      FaultCase{"finish-nak", Fault::kFinishNak, 0},
                      FaultCase{"end-nak", Fault::kEndNak, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so for example "erase-nak=11"
        // becomes "erase_nak_11".
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace qr5820::virtual_radio
