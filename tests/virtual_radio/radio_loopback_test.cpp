// The emulator in loopback mode, as a line-check meets it: a bridged line at any settings, never a loader,
// with the burst delay and the damage that stand for a slow or a bad adapter.
#include "radio_fixture.h"

#include <signal.h>

#include <bit>
#include <numeric>

namespace qr5820 {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

// The 256 values 0 through 255 in order, filled by iota.
Bytes EveryByteValue() {
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

// One echo row: the PC's line settings, the bytes sent, and the transcript line expected.
struct EchoCase {
    const char* name;
    unsigned baud;
    bool twoStopBits;
    Bytes sent;
    const char* transcript;
};

class LoopbackEcho : public VirtualRadioTest, public ::testing::WithParamInterface<EchoCase> {};

// Read asks for one byte more than was sent and waits kSilence, so any extra byte would show up as
// a mismatch. rfind with position 0 tests whether a line starts with "entry", and no transcript
// line may, since loopback never acts as a loader.
TEST_P(LoopbackEcho, SendsEveryByteBackAtTheOtherEndsSettings) {
    const EchoCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--loopback"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(client_.SetLine(c.baud, c.twoStopBits));
    ASSERT_TRUE(client_.Write(c.sent));
    EXPECT_EQ(client_.Read(c.sent.size() + 1, kSilence), c.sent);
    EXPECT_TRUE(TranscriptShows(c.transcript));
    for (const std::string& line : TranscriptLines()) EXPECT_EQ(line.rfind("entry", 0), std::string::npos) << line;
}

// The rows cover all 256 byte values at 921600 with one stop bit, four bytes at 1200, and the
// entry command, which must come back as eight echoed bytes.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoopbackEcho,
    ::testing::Values(
        EchoCase{"EveryByteAtTheTopSpeedWithOneStopBit", 921600, false, EveryByteValue(),
                 "echo 256 bytes at 921600 8N1 -> 256 bytes"},
        EchoCase{"AtTheSlowestTrialSpeed", 1200, true, {0x00, 0xFF, 0x55, 0xAA}, "echo 4 bytes at 1200 8N2 -> 4 bytes"},
        EchoCase{"TheEntryCommandIsEchoedNotAnswered", 38400, true, kEntryCommand,
                 "echo 8 bytes at 38400 8N2 -> 8 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// With damage above 115200, the echo at 115200 comes back exact. At 230400, each byte must differ
// from what was sent in exactly one bit: the popcount of the XOR is 1 for all 256 bytes, and the
// transcript counts 256 damaged.
TEST_F(VirtualRadioTest, LoopbackDamagesOnlyAboveItsBaud) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--loopback", "--loopback-damage", "1", "--loopback-damage-above", "115200"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    const Bytes sent = EveryByteValue();
    ASSERT_TRUE(client_.SetLine(115200));
    ASSERT_TRUE(client_.Write(sent));
    EXPECT_EQ(client_.Read(sent.size(), kAnswerLimit), sent);

    ASSERT_TRUE(client_.SetLine(230400));
    ASSERT_TRUE(client_.Write(sent));
    const Bytes back = client_.Read(sent.size(), kAnswerLimit);
    ASSERT_EQ(back.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(std::popcount(static_cast<unsigned>(sent[i] ^ back[i])), 1) << "byte " << i;
    EXPECT_TRUE(TranscriptShows("echo 256 bytes at 115200 8N2 -> 256 bytes"));
    EXPECT_TRUE(TranscriptShows("echo 256 bytes at 230400 8N2 -> 256 bytes (256 damaged)"));
}

// The echo of 100 bytes arrives no sooner than 50 ms after the write.
TEST_F(VirtualRadioTest, LoopbackDelayHoldsEachBurstOnce) {
    constexpr auto kDelay = 50ms;
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--loopback", "--loopback-delay", "50"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    const Bytes sent(100, 0x5A);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client_.Write(sent));
    EXPECT_EQ(client_.Read(sent.size(), kAnswerLimit), sent);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kDelay);
    // Held once for the whole burst, not once for each byte: one echo, well within the answer limit.
    EXPECT_TRUE(TranscriptShows("echo 100 bytes at 38400 8N2 -> 100 bytes"));
}

// Loopback keeps echoing across two openings of the port, and SIGTERM then ends it with status 0.
TEST_F(VirtualRadioTest, LoopbackSurvivesThePortReopened) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--loopback"}));
    for (int opening = 0; opening < 2; ++opening) {
        ASSERT_NO_FATAL_FAILURE(OpenPort());
        ASSERT_TRUE(client_.Write({0x42}));
        EXPECT_EQ(client_.Read(1, kAnswerLimit), Bytes{0x42}) << "opening " << opening;
        client_.Close();
    }
    EXPECT_TRUE(TranscriptShows("port-closed -> none"));
    radio_.Signal(SIGTERM);
    EXPECT_EQ(radio_.WaitForExit(kAnswerLimit), 0);
}

// With --once in loopback mode, the first close of the port ends the program with status 0.
TEST_F(VirtualRadioTest, LoopbackOnceEndsWhenThePortFirstCloses) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--loopback", "--once"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(client_.Write({0x42}));
    EXPECT_EQ(client_.Read(1, kAnswerLimit), Bytes{0x42});
    client_.Close();
    EXPECT_EQ(radio_.WaitForExit(kAnswerLimit), 0);
}

}  // namespace
}  // namespace qr5820
