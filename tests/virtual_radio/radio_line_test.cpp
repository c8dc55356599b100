// The emulator as the updater meets it on the line: entry, identity and link key, speeds, the port closing and
// opening, signals and command lines.
#include "radio_fixture.h"

#include <signal.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <thread>

namespace qr5820 {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

// Formats a byte as "0x" and two upper-case hex digits, for example 0x5A gives "0x5A" and 7 gives
// "0x07"; the eight-character buffer holds those four characters and the terminator.
std::string HexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// One entry row: the emulator's arguments, the line settings the PC uses to send the entry
// command, whether SYN and then ACK should come back, and the transcript line expected. answersAck
// is read only when answersSyn is true.
struct EntryCase {
    const char* name;
    std::vector<std::string> args;
    unsigned pcBaud;
    bool twoStopBits;
    bool answersSyn;
    bool answersAck;
    const char* transcript;
};

class LoaderEntry : public VirtualRadioTest, public ::testing::WithParamInterface<EntryCase> {};

// The entry command goes out at the row's speed and framing. SYN is read at that speed, but ACK
// only after the PC moves to 19200, so the ACK is expected at 19200. Each wait is kAnswerLimit
// when a byte is due and kSilence when none is, so a silent row only costs the silence period.
TEST_P(LoaderEntry, AnswersOnlyAtItsEntryBaudAndFraming) {
    const EntryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio(c.args));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(client_.SetLine(c.pcBaud, c.twoStopBits));
    ASSERT_TRUE(client_.Write(kEntryCommand));

    EXPECT_EQ(client_.Read(1, c.answersSyn ? kAnswerLimit : kSilence), c.answersSyn ? Bytes{kSyn} : Bytes{});
    if (c.answersSyn) {
        ASSERT_TRUE(client_.SetLine(19200));
        EXPECT_EQ(client_.Read(1, c.answersAck ? kAnswerLimit : kSilence), c.answersAck ? Bytes{kAck} : Bytes{});
    }
    EXPECT_TRUE(TranscriptShows(c.transcript));
}

// By default the entry is at 38400 with two stop bits, as the "8N2" in the transcript shows. Bytes
// at 9600, or with one stop bit, are ignored. --entry-baud moves the entry so that 38400 is then
// ignored. The two faults hold back either SYN or only the ACK.
INSTANTIATE_TEST_SUITE_P(
    Speeds, LoaderEntry,
    ::testing::Values(
        EntryCase{"AtTheEntryBaud", {}, 38400, true, true, true, "entry 38400 -> SYN+ACK"},
        EntryCase{"AtAnotherTrialSpeed", {}, 9600, true, false, false, "ignored 8 bytes at 9600 8N2 -> none"},
        EntryCase{"WithOneStopBit", {}, 38400, false, false, false, "ignored 8 bytes at 38400 8N1 -> none"},
        EntryCase{"AtAChosenEntryBaud", {"--entry-baud", "4800"}, 4800, true, true, true, "entry 4800 -> SYN+ACK"},
        EntryCase{"AtTheUsualBaudWhenAnotherIsChosen", {"--entry-baud", "4800"}, 38400, true, false, false,
                  "ignored 8 bytes at 38400 8N2 -> none"},
        EntryCase{"NoSynFault", {"--fault", "no-syn"}, 38400, true, false, false, "entry 38400 -> none (fault)"},
        EntryCase{"NoEntryAckFault", {"--fault", "no-entry-ack"}, 38400, true, true, false,
                  "entry 38400 -> SYN (fault)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The PC never moves to 19200, so the byte that follows SYN is read at 38400 and must arrive as
// something other than ACK.
TEST_F(VirtualRadioTest, AckSentWhileThePcStaysAtTheEntryBaudIsGarbled) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(client_.Write(kEntryCommand));
    ASSERT_EQ(client_.Read(1, kAnswerLimit), Bytes{kSyn});

    const Bytes heard = client_.Read(1, kAnswerLimit);  // the radio gives up waiting for the switch
    // Exactly one byte must come back, which shows the radio did answer rather than stay silent.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0], kAck);
    EXPECT_TRUE(TranscriptShows("entry 38400 -> SYN+garbled"));

    // No session began: the radio listens at the entry baud again.
    ASSERT_TRUE(client_.Write(kEntryCommand));
    // A second SYN to the same command proves the first exchange left no session open.
    EXPECT_EQ(client_.Read(1, kAnswerLimit), Bytes{kSyn});
}

// One identity row: model is the text expected in the first 16 identity bytes, padded with 0xFF;
// when acknowledges is false, the ACK after the seed gets no reply.
struct IdentityCase {
    const char* name;
    std::vector<std::string> args;
    const char* model;
    bool acknowledges;
};

class IdentityExchange : public VirtualRadioTest, public ::testing::WithParamInterface<IdentityCase> {};

// The test enters the loader and asks for the 48-byte identity with 0x02. Bytes 0 to 15 hold the
// model and bytes 32 to 43 the serial. It then answers with a seed made from the serial and a
// chosen key, and checks that the key applies to later traffic.
TEST_P(IdentityExchange, HandsOverTheLinkKey) {
    const IdentityCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio(c.args));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(EnterLoader());

    ASSERT_TRUE(client_.Write({0x02}));
    const Bytes identity = client_.Read(48, kAnswerLimit);
    ASSERT_EQ(identity.size(), 48u);
    EXPECT_EQ(Bytes(identity.begin(), identity.begin() + 16), Padded(c.model, 0xFF));
    // Each of the twelve serial bytes, 32 through 43, must be non-zero.
    for (int i = 32; i < 44; ++i) EXPECT_NE(identity[i], 0x00) << "serial byte " << i;

    constexpr std::uint8_t kKey = 0x5A;
    // The sum starts from 0u, so the twelve bytes add as unsigned, and the cast keeps the low 8
    // bits. For example a sum of 0x3A7 gives 0xA7, and 0xA7 ^ 0x5A gives a seed of 0xFD.
    const auto serialSum = static_cast<std::uint8_t>(std::accumulate(identity.begin() + 32, identity.begin() + 44, 0u));
    const std::uint8_t seed = serialSum ^ kKey;
    std::this_thread::sleep_for(100ms);  // as the updater does before its seed
    // The seed goes out with WriteRaw and the ACK with Write, both before SetKey, so neither byte
    // carries the key.
    ASSERT_TRUE(client_.WriteRaw(seed));
    ASSERT_TRUE(client_.Write({kAck}));
    // In the fault row nothing comes back within kSilence, and the test ends there because no key
    // is in force.
    if (!c.acknowledges) {
        EXPECT_EQ(client_.Read(1, kSilence), Bytes{});
        EXPECT_TRUE(TranscriptShows("ack -> none (fault)"));
        return;
    }
    ASSERT_EQ(client_.Read(1, kAnswerLimit), Bytes{kAck}) << "the handshake still travels unscrambled";
    // With the numbers above, the transcript line is "seed 0xFD key 0x5A -> none".
    EXPECT_TRUE(TranscriptShows("seed " + HexByte(seed) + " key " + HexByte(kKey) + " -> none"));

    // From now on both directions carry the key: an ExchangeAck is 0x06 XOR key on the wire, both ways.
    client_.SetKey(kKey);
    // Once SetKey is set, Write scrambles the ACK. ReadRaw returns the reply unchanged, so with
    // the key 0x5A it must equal 0x06 ^ 0x5A, which is 0x5C.
    ASSERT_TRUE(client_.Write({kAck}));
    EXPECT_EQ(client_.ReadRaw(1, kAnswerLimit), Bytes{kAck ^ kKey});
}

// WrongModelFault expects "PZV7731B" in place of the default "PZV7731A"; the --model row expects
// exactly the name given.
INSTANTIATE_TEST_SUITE_P(
    Records, IdentityExchange,
    ::testing::Values(IdentityCase{"DefaultModel", {}, "PZV7731A", true},
                      IdentityCase{"ChosenModel", {"--model", "QX12"}, "QX12", true},
                      IdentityCase{"WrongModelFault", {"--fault", "wrong-model"}, "PZV7731B", true},
                      IdentityCase{"IdentityNoAckFault", {"--fault", "identity-no-ack"}, "PZV7731A", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One speed row: code follows 0x0B, baud is where the PC moves, answer is the byte expected to the
// command, and confirmationsAnswered says how many of the two ACK confirmations at the new speed
// get a reply.
struct SpeedCase {
    const char* name;
    std::vector<std::string> args;
    std::uint8_t code;
    unsigned baud;
    std::uint8_t answer;  // to the speed command, at 19200
    int confirmationsAnswered;
};

class SpeedChange : public VirtualRadioTest, public ::testing::WithParamInterface<SpeedCase> {};

// The test sends 0x0B with the code at 19200, checks the answer, moves the PC to the new baud, and
// sends two confirmations. A final ACK must then be answered in every row that was not refused.
TEST_P(SpeedChange, MovesTheRadioAndAnswersItsConfirmations) {
    const SpeedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio(c.args));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    ASSERT_EQ(Exchange({0x0B, c.code}), c.answer);
    // After a NAK nothing has moved, so a plain ACK is still answered at 19200.
    if (c.answer == kNak) {
        EXPECT_EQ(Exchange({kAck}), kAck) << "after a refused change the radio stays at 19200";
        return;
    }
    // This step is skipped when the code keeps 19200, as with the unknown code 9, because there
    // the old and new speeds are the same.
    if (c.baud != 19200) {
        EXPECT_EQ(Exchange({kAck}, kSilence), std::nullopt) << "a byte at the old speed must go unheard";
    }
    ASSERT_TRUE(client_.SetLine(c.baud));
    // A short pause follows the switch before the first confirmation is sent.
    std::this_thread::sleep_for(25ms);
    // Confirmations up to confirmationsAnswered must be answered within kAnswerLimit, and the rest
    // must stay silent for kSilence. For example, in OneConfirmFault the first is answered and the
    // second is not.
    for (int confirmation = 1; confirmation <= 2; ++confirmation) {
        const bool answered = confirmation <= c.confirmationsAnswered;
        EXPECT_EQ(Exchange({kAck}, answered ? kAnswerLimit : kSilence),
                  answered ? std::optional<std::uint8_t>(kAck) : std::nullopt)
            << "confirmation " << confirmation;
    }
    // In the rows with 0 or 1 confirmations answered, the radio still works at the new speed
    // afterwards.
    EXPECT_EQ(Exchange({kAck}), kAck) << "the radio works on at the new speed";
    // The code is promoted to int by std::to_string, so code 5 gives the transcript line "speed 5
    // 230400 -> ACK".
    EXPECT_TRUE(TranscriptShows("speed " + std::to_string(c.code) + " " + std::to_string(c.baud) + " -> ACK"));
}

// Code 4 means 115200, 5 means 230400, 7 means 921600, and 9, which is unknown, keeps 19200.
INSTANTIATE_TEST_SUITE_P(
    Codes, SpeedChange,
    ::testing::Values(SpeedCase{"To230400", {}, 5, 230400, kAck, 2},
                      SpeedCase{"To921600", {}, 7, 921600, kAck, 2},
                      SpeedCase{"UnknownCodeMeans19200", {}, 9, 19200, kAck, 2},
                      SpeedCase{"OneConfirmFault", {"--fault", "speed-one-confirm"}, 4, 115200, kAck, 1},
                      SpeedCase{"NoConfirmFault", {"--fault", "speed-no-confirm"}, 4, 115200, kAck, 0},
                      SpeedCase{"SpeedNakFault", {"--fault", "speed-nak"}, 4, 115200, kNak, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Command 0x0F 0x04 gets no answer at the old speed, as the "-> none" in the transcript shows. The
// PC then moves to 115200, and there the next ACK is answered.
TEST_F(VirtualRadioTest, BootSpeedSwitchesBeforeTheAcknowledgement) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    ASSERT_TRUE(client_.Write({0x0F, 0x04}));
    std::this_thread::sleep_for(25ms);
    ASSERT_TRUE(client_.SetLine(115200));
    EXPECT_EQ(Exchange({kAck}), kAck);
    EXPECT_TRUE(TranscriptShows("boot-speed 4 115200 -> none"));
}

// A keyed session at 115200 is cut off by closing the port. After twenty more opens and closes,
// the radio must again take an entry at the entry baud and send the identity in the clear.
TEST_F(VirtualRadioTest, PortClosedMidSessionThenReopenedStartsAfresh) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());
    ASSERT_EQ(Exchange({0x0B, 0x04}), kAck);  // leave the radio at 115200 with a key
    client_.Close();

    // The updater's port probe opens and closes the port many times.
    for (int probe = 0; probe < 20; ++probe) {
        ASSERT_NO_FATAL_FAILURE(OpenPort());
        client_.Close();
    }

    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(EnterLoader()) << "a new session begins at the entry baud";
    ASSERT_TRUE(client_.Write({0x02}));
    const Bytes identity = client_.Read(48, kAnswerLimit);
    ASSERT_EQ(identity.size(), 48u);
    // The model is compared only in its first 8 bytes here, padded to 8 with 0xFF.
    EXPECT_EQ(Bytes(identity.begin(), identity.begin() + 8), Padded("PZV7731A", 0xFF, 8)) << "and without a key";
    EXPECT_TRUE(TranscriptShows("port-closed -> none"));
    EXPECT_TRUE(TranscriptShows("port-opened -> none"));
}

// 0x58 with only two of its bytes is left pending. After 1200 ms, which is past the one-second
// drop, a lone ACK must be answered as a new command rather than taken as an argument of 0x58.
TEST_F(VirtualRadioTest, CommandWithMissingArgumentsIsDroppedAfterASecond) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    ASSERT_TRUE(client_.Write({0x58, 0x08, 0x00}));  // a block frame cut short
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(Exchange({kAck}), kAck);
    EXPECT_TRUE(TranscriptShows("timeout 0x58 -> none"));
}

TEST_F(VirtualRadioTest, SurvivesRandomBytesAndServesTheNextSession) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--dump", PathOf("dump.bin")}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    // The fixed seed 5820 keeps the generator's sequence the same on each run; 64 bursts of 64
    // bytes make 4096 bytes of noise in all.
    std::mt19937 generator(5820);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int burst = 0; burst < 64; ++burst) {
        Bytes noise(64);
        for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(byte(generator));
        ASSERT_TRUE(client_.Write(noise));
    }
    // Closing the port ends the noisy session, and the next open must serve a new session
    // normally, with 0x45 answered by ACK.
    client_.Close();
    // An updater never reopens within microseconds of a burst; waiting keeps late answers out of the next open.
    ASSERT_TRUE(TranscriptShows("port-closed -> none"));

    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());
    EXPECT_EQ(Exchange({0x45}), kAck);
}

// One row per signal sent to the emulator during an open session.
struct SignalCase {
    const char* name;
    int signal;
};

class StopSignals : public VirtualRadioTest, public ::testing::WithParamInterface<SignalCase> {};

// Either signal must end the program with status 0 within two seconds. The dump of 0x100000 bytes
// must already exist at exit, since WaitForFile is given no time.
TEST_P(StopSignals, EndTheProgramCleanlyWithADump) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--dump", PathOf("dump.bin")}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_NO_FATAL_FAILURE(OpenSession());

    radio_.Signal(GetParam().signal);
    EXPECT_EQ(radio_.WaitForExit(2s), 0);
    EXPECT_EQ(WaitForFile(PathOf("dump.bin"), 0ms).size(), 0x100000u);
}

INSTANTIATE_TEST_SUITE_P(Names, StopSignals,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OnceCase {
    const char* name;
    bool endCommand;  // else the port is closed
};

class OnceOption : public VirtualRadioTest, public ::testing::WithParamInterface<OnceCase> {};

// With --once, a stray 0x45 before any entry does not end the program, so WaitForExit over
// kSilence returns nothing. The first real session then ends either by 0x45 or by closing the
// port, and either way the program exits with status 0.
TEST_P(OnceOption, ExitsWhenTheFirstSessionEnds) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--once"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(client_.Write({0x45}));  // before any entry: no session, nothing ends
    EXPECT_EQ(radio_.WaitForExit(kSilence), std::nullopt);

    ASSERT_NO_FATAL_FAILURE(OpenSession());
    if (GetParam().endCommand) {
        EXPECT_EQ(Exchange({0x45}), kAck) << "the last answer must not be lost";
    }
    client_.Close();
    EXPECT_EQ(radio_.WaitForExit(2s), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, OnceOption,
                         ::testing::Values(OnceCase{"EndCommand", true}, OnceCase{"PortClosed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Arguments that the emulator must refuse at start.
struct BadStartCase {
    const char* name;
    std::vector<std::string> args;
};

class BadCommandLine : public VirtualRadioTest, public ::testing::WithParamInterface<BadStartCase> {};

// Start fails because no device path line appears, yet it has already forked the child. That
// leaves the child's pid set, so WaitForExit can still collect the exit status 2.
TEST_P(BadCommandLine, ExitsWithStatusTwoBeforeOpeningALine) {
    std::string why;
    EXPECT_FALSE(radio_.Start(GetParam().args, why)) << "it printed a device path";
    EXPECT_EQ(radio_.WaitForExit(2s), 2);
}

// The three rows are an unknown fault name, an entry baud of 7, which is not a line speed, and a
// flash image path that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadCommandLine,
    ::testing::Values(BadStartCase{"UnknownFault", {"--fault", "no-such-fault"}},
                      BadStartCase{"EntryBaudNotALineSpeed", {"--entry-baud", "7"}},
                      BadStartCase{"MissingFlashImage", {"--flash-in", "/nonexistent/flash.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
