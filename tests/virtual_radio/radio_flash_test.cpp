// The emulator's flash as the updater writes it: erase, block frames, verification, the closing commands, the
// dump that shows what reached the radio, and the faults that refuse or break each step.
#include "radio_fixture.h"

#include <fstream>
#include <numeric>

namespace qr5820 {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

// Dump offsets are flash addresses minus 0x08000000: the block sent to 0x08008000 is found at
// 0x8000.
constexpr std::size_t kFlashSize = 0x100000;

Bytes Pattern(std::size_t length, std::uint8_t seed) {
    Bytes data(length);
    // The bytes step by 7 modulo 256 from the seed: seed 0x31 gives 31 38 3F and so on.
    for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return data;
}

std::uint16_t Sum16(const Bytes& data) {
    // Truncated to 16 bits: 128 bytes of 0xFF sum to 32640, which is 0x7F80.
    return static_cast<std::uint16_t>(std::accumulate(data.begin(), data.end(), 0u));
}

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    // Zero-padded uppercase hex: Hex(0x0800809F, 8) gives "0x0800809F", as the transcript prints
    // addresses.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Starts the radio on a flash whose sectors 0 to 3 hold zeros, so that an erase shows where it reached.
class FlashWrite : public VirtualRadioTest {
protected:
    void StartOnZeroedSectors(std::vector<std::string> args) {
        const std::string image = PathOf("flash-in.bin");
        // 64 KiB of zeros cover sectors 0 to 3; the test below shows sector 2 spanning offsets
        // 0x8000 to 0xBFFF.
        const Bytes zeros(0x10000, 0x00);
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(zeros.data()), static_cast<std::streamsize>(zeros.size()));
        args.insert(args.end(), {"--flash-in", image, "--dump", PathOf("dump.bin")});
        ASSERT_NO_FATAL_FAILURE(StartRadio(args));
        ASSERT_NO_FATAL_FAILURE(OpenPort());
        // OpenSession leaves the client keyed with its default key, so every later Exchange is
        // keyed.
        ASSERT_NO_FATAL_FAILURE(OpenSession());
    }
};

struct PaceCase {
    const char* name;
    std::vector<std::string> args;
};

class FlashWritePaced : public FlashWrite, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(FlashWritePaced, EraseBlocksVerifyAndEndReachTheDump) {
    ASSERT_NO_FATAL_FAILURE(StartOnZeroedSectors(GetParam().args));
    const Bytes first = Pattern(128, 0x31);
    const Bytes second = Pattern(32, 0x80);
    Bytes written = first;
    written.insert(written.end(), second.begin(), second.end());
    // `last` is inclusive: 160 bytes from 0x08008000 end at 0x0800809F.
    const std::uint32_t last = 0x08008000 + static_cast<std::uint32_t>(written.size()) - 1;

    EXPECT_EQ(Exchange({'R', '0', '2'}), kAck);
    EXPECT_EQ(Exchange(BlockFrame(0x08008000, first)), kAck);
    // The second block starts right after the first 128 (0x80) bytes.
    EXPECT_EQ(Exchange(BlockFrame(0x08008080, second)), kAck);
    EXPECT_EQ(Exchange(VerifyCommand(0x08008000, last, Sum16(written))), kAck);
    // A sum that is off by one must be refused, which shows the verify really compares sums.
    EXPECT_EQ(Exchange(VerifyCommand(0x08008000, last, Sum16(written) + 1)), kNak);
    EXPECT_EQ(Exchange({0x5B}), kAck);
    EXPECT_EQ(Exchange({0x45}), kAck);

    const Bytes dump = WaitForFile(PathOf("dump.bin"));
    ASSERT_EQ(dump.size(), kFlashSize) << "no dump after the end command";
    EXPECT_EQ(Bytes(dump.begin() + 0x8000, dump.begin() + 0x8000 + written.size()), written);
    // The 160 written bytes end inside sector 2; the rest of it reads 0xFF from the erase, while
    // the zeros of sectors 1 and 3 survive. Offset 0x10000 is the first byte past the starting
    // image.
    EXPECT_EQ(dump[0x8000 + written.size()], 0xFF) << "the rest of sector 2 is erased";
    EXPECT_EQ(dump[0xBFFF], 0xFF) << "the last byte of sector 2 is erased";
    EXPECT_EQ(dump[0x7FFF], 0x00) << "sector 1 is untouched";
    EXPECT_EQ(dump[0xC000], 0x00) << "sector 3 is untouched";
    EXPECT_EQ(dump[0x10000], 0xFF) << "past the starting image the flash is erased";

    EXPECT_TRUE(TranscriptShows("erase 02 -> ACK"));
    EXPECT_TRUE(TranscriptShows("block 1 0x08008000 128 -> ACK"));
    EXPECT_TRUE(TranscriptShows("block 2 0x08008080 32 -> ACK"));
    // The line carries the sum that was sent and then the one the radio computed, equal here
    // because the data matches; VerifyPastTheFlash shows "none" in that second place.
    EXPECT_TRUE(TranscriptShows("verify 0x08008000 " + Hex(last, 8) + " " + Hex(Sum16(written), 4) + " " +
                                Hex(Sum16(written), 4) + " -> ACK"));
    EXPECT_TRUE(TranscriptShows("finish -> ACK"));
    EXPECT_TRUE(TranscriptShows("end -> ACK"));
}

// Both modes run the same sequence, the second one with --realtime added.
INSTANTIATE_TEST_SUITE_P(Modes, FlashWritePaced,
                         ::testing::Values(PaceCase{"AsFastAsPossible", {}}, PaceCase{"Realtime", {"--realtime"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadFrameCase {
    const char* name;
    std::uint32_t address;
    std::size_t length;
    std::uint8_t checksumError;
    const char* reason;
};

class BadFrames : public FlashWrite, public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(BadFrames, AreRefusedAndTheNextFrameIsReadInStep) {
    const BadFrameCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnZeroedSectors({}));
    ASSERT_EQ(Exchange({'R', '0', '2'}), kAck);

    // Only sector 2 was erased, so NotErased aims at sector 3, which still holds zeros.
    EXPECT_EQ(Exchange(BlockFrame(c.address, Pattern(c.length, 0x10), c.checksumError)), kNak);
    EXPECT_TRUE(TranscriptShows("block 1 " + Hex(c.address, 8) + " " + std::to_string(c.length) + " -> NAK (" +
                                c.reason + ")"));

    // The refused frame still counts, so this well-formed frame is logged as block 2; its ACK
    // shows that parsing resumed at the start of the next frame.
    EXPECT_EQ(Exchange(BlockFrame(0x08008100, Pattern(16, 0x20))), kAck);
    EXPECT_TRUE(TranscriptShows("block 2 0x08008100 16 -> ACK"));
}

// BelowTheFlash runs from 0x07FFFFF8 across the flash start, and StraddlesTheFlashEnd runs to
// 0x08100007, past 0x080FFFFF. The length cases are 0 and 200, and 200 still fits the one-byte
// length field.
INSTANTIATE_TEST_SUITE_P(
    Frames, BadFrames,
    ::testing::Values(BadFrameCase{"WrongChecksum", 0x08008000, 16, 1, "checksum"},
                      BadFrameCase{"NotErased", 0x0800C000, 16, 0, "not erased"},
                      BadFrameCase{"BelowTheFlash", 0x07FFFFF8, 16, 0, "outside flash"},
                      BadFrameCase{"StraddlesTheFlashEnd", 0x080FFFF8, 16, 0, "outside flash"},
                      BadFrameCase{"Empty", 0x08008000, 0, 0, "bad length"},
                      BadFrameCase{"LongerThan128", 0x08008000, 200, 0, "bad length"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    Bytes command;
    Bytes answer;  // key removed; empty for silence
    const char* transcript;
};

class CommandAnswers : public VirtualRadioTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CommandAnswers, FollowTheOptionsAndFaults) {
    const AnswerCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio(c.args));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    ASSERT_TRUE(client_.Write(c.command));
    // Silence is checked by asking for one byte for kSilence and expecting none; otherwise exactly
    // the expected number of bytes is read.
    EXPECT_EQ(client_.Read(c.answer.empty() ? 1 : c.answer.size(), c.answer.empty() ? kSilence : kAnswerLimit),
              c.answer);
    EXPECT_TRUE(TranscriptShows(c.transcript));
    // A plain ACK must still be acknowledged, showing that the fault or unknown command left the
    // session and its key in place.
    EXPECT_EQ(Exchange({kAck}), kAck) << "the session goes on";
}

// No erase comes before this block in CommandAnswers, yet BlockFaultAimedElsewhere expects ACK, so
// the emulator's flash without --flash-in must accept it here.
const Bytes kBlock = BlockFrame(0x08008000, Pattern(128, 0x40));
// 128 bytes of 0xFF sum to 0x7F80 over 0x08008000 to 0x0800807F.
const Bytes kVerifyErased = VerifyCommand(0x08008000, 0x0800807F, 128 * 0xFF);

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandAnswers,
    ::testing::Values(
        AnswerCase{"BootVersion", {}, {0x40}, Padded("B1.00.00", 0xFF), "boot-version -> 16 bytes"},
        AnswerCase{"ChosenBootVersion", {"--boot-version", "B2.5"}, {0x40}, Padded("B2.5", 0xFF),
                   "boot-version -> 16 bytes"},
        AnswerCase{"BootSilentFault", {"--fault", "boot-silent"}, {0x40}, {}, "boot-version -> none (fault)"},
        AnswerCase{"FirmwareInfo", {}, {0x50}, Padded("V0.99.00", 0x00), "fw-info -> 16 bytes"},
        AnswerCase{"NoFirmware", {"--fw-info", "none"}, {0x50}, Padded("", 0xFF), "fw-info -> 16 bytes"},
        AnswerCase{"FwInfoSilentFault", {"--fault", "fwinfo-silent"}, {0x50}, {}, "fw-info -> none (fault)"},
        AnswerCase{"EraseOfTheLastSector", {}, {'R', '1', '1'}, {kAck}, "erase 11 -> ACK"},
        AnswerCase{"EraseOfNoSuchSector", {}, {'R', '1', '2'}, {kNak}, "erase 12 -> NAK (no such sector)"},
        AnswerCase{"EraseWithoutDigits", {}, {'R', '0', 'x'}, {kNak}, "erase 0x -> NAK (no such sector)"},
        AnswerCase{"EraseNakFault", {"--fault", "erase-nak=2"}, {'R', '0', '2'}, {kNak}, "erase 02 -> NAK (fault)"},
        AnswerCase{"EraseNakFaultElsewhere", {"--fault", "erase-nak=2"}, {'R', '0', '3'}, {kAck}, "erase 03 -> ACK"},
        AnswerCase{"BlockNakFault", {"--fault", "block-nak=1"}, kBlock, {kNak},
                   "block 1 0x08008000 128 -> NAK (fault)"},
        AnswerCase{"BlockSilentFault", {"--fault", "block-silent=1"}, kBlock, {},
                   "block 1 0x08008000 128 -> none (fault)"},
        AnswerCase{"GarbleAtBlockFault", {"--fault", "garble-at-block=1"}, kBlock, {0x07},
                   "block 1 0x08008000 128 -> garbled (fault)"},
        AnswerCase{"BlockFaultAimedElsewhere", {"--fault", "block-nak=2"}, kBlock, {kAck},
                   "block 1 0x08008000 128 -> ACK"},
        AnswerCase{"VerifyOfErasedFlash", {}, kVerifyErased, {kAck}, "verify 0x08008000 0x0800807F 0x7F80 0x7F80 -> ACK"},
        AnswerCase{"VerifyNakFault", {"--fault", "verify-nak"}, kVerifyErased, {kNak},
                   "verify 0x08008000 0x0800807F 0x7F80 0x7F80 -> NAK (fault)"},
        AnswerCase{"VerifyPastTheFlash", {}, VerifyCommand(0x080FFF00, 0x08100000, 0), {kNak},
                   "verify 0x080FFF00 0x08100000 0x0000 none -> NAK (outside flash)"},
        AnswerCase{"Finish", {}, {0x5B}, {kAck}, "finish -> ACK"},
        AnswerCase{"FinishNakFault", {"--fault", "finish-nak"}, {0x5B}, {kNak}, "finish -> NAK (fault)"},
        AnswerCase{"BootPrepare", {}, {0xF6, '0'}, {kAck}, "boot-prepare -> ACK"},
        AnswerCase{"BootFinish", {}, {0xF6, '1'}, {kAck}, "boot-finish -> ACK"},
        AnswerCase{"OtherBootCommand", {}, {0xF6, '2'}, {}, "unknown 0xF6 0x32 -> none"},
        AnswerCase{"UnknownCommand", {}, {0x99}, {}, "unknown 0x99 -> none"}),
    [](const auto& info) { return std::string(info.param.name); });

// A block fault aimed at block N meets the Nth block frame of the session, counted from 1 as a person counts
// them, and that block's transcript line carries the same N.
struct BlockFaultCase {
    const char* name;
    const char* fault;  // aimed at block 3
    Bytes answer;       // key removed; empty for silence
    const char* answerText;
};

class BlockFaults : public FlashWrite, public ::testing::WithParamInterface<BlockFaultCase> {};

TEST_P(BlockFaults, HitTheNthBlockSentAndNoOther) {
    const BlockFaultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnZeroedSectors({"--fault", std::string(c.fault) + "=3"}));
    ASSERT_EQ(Exchange({'R', '0', '2'}), kAck);
    // The third frame is built once, so the identical bytes are resent after the fault.
    const Bytes third = BlockFrame(0x08008100, Pattern(128, 0x03));

    // The blocks are contiguous: 0x08008000, 0x08008080, then 0x08008100.
    EXPECT_EQ(Exchange(BlockFrame(0x08008000, Pattern(128, 0x01))), kAck);
    EXPECT_EQ(Exchange(BlockFrame(0x08008080, Pattern(128, 0x02))), kAck);
    ASSERT_TRUE(client_.Write(third));
    EXPECT_EQ(client_.Read(c.answer.empty() ? 1 : c.answer.size(), c.answer.empty() ? kSilence : kAnswerLimit),
              c.answer);
    // The counter also advances for the faulted frame, so this resend is logged as block 4.
    EXPECT_EQ(Exchange(third), kAck) << "the faulted block was programmed, or the fault struck again";

    EXPECT_TRUE(TranscriptShows("block 2 0x08008080 128 -> ACK"));
    EXPECT_TRUE(TranscriptShows("block 3 0x08008100 128 -> " + std::string(c.answerText) + " (fault)"));
    EXPECT_TRUE(TranscriptShows("block 4 0x08008100 128 -> ACK"));
}

INSTANTIATE_TEST_SUITE_P(
    AtBlock3, BlockFaults,
    ::testing::Values(BlockFaultCase{"BlockNak", "block-nak", {kNak}, "NAK"},
                      BlockFaultCase{"BlockSilent", "block-silent", {}, "none"},
                      BlockFaultCase{"GarbleAtBlock", "garble-at-block", {0x07}, "garbled"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    std::uint8_t answer;
    const char* transcript;
};

class EndCommand : public VirtualRadioTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndCommand, EndsTheSessionEvenWhenRefused) {
    const EndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio(c.args));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    EXPECT_EQ(Exchange({0x45}), c.answer);
    EXPECT_TRUE(TranscriptShows(c.transcript));
    // The client drops its key to match a loader that is back at entry, whether end was
    // acknowledged or refused.
    client_.SetKey(0);
    ASSERT_NO_FATAL_FAILURE(EnterLoader()) << "the loader is idle at the entry baud again";
}

INSTANTIATE_TEST_SUITE_P(Answers, EndCommand,
                         ::testing::Values(EndCase{"Acknowledged", {}, kAck, "end -> ACK"},
                                           EndCase{"EndNakFault", {"--fault", "end-nak"}, kNak, "end -> NAK (fault)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlashWrite, HangupAtBlockKillsTheLineAndLeavesTheDumpOfWhatCameBefore) {
    // The fault is aimed at the second block frame, so the first one is programmed normally.
    ASSERT_NO_FATAL_FAILURE(StartOnZeroedSectors({"--fault", "hangup-at-block=2"}));
    ASSERT_EQ(Exchange({'R', '0', '2'}), kAck);
    const Bytes first = Pattern(128, 0x01);
    ASSERT_EQ(Exchange(BlockFrame(0x08008000, first)), kAck);

    // The emulator hangs up instead of answering, so Exchange returns nothing.
    EXPECT_EQ(Exchange(BlockFrame(0x08008080, Pattern(128, 0x02))), std::nullopt);
    EXPECT_EQ(radio_.WaitForExit(2s), 0);
    // The emulator has already exited, so the dump must exist now and a single check is enough.
    const Bytes dump = WaitForFile(PathOf("dump.bin"), 0ms);
    ASSERT_EQ(dump.size(), kFlashSize);
    // Address 0x08008000 sits at dump offset 0x8000, and the first block's 128 bytes end just
    // before 0x8080.
    EXPECT_EQ(Bytes(dump.begin() + 0x8000, dump.begin() + 0x8080), first);
    EXPECT_EQ(dump[0x8080], 0xFF) << "the block at the hang-up was not written";
}

}  // namespace
}  // namespace qr5820
