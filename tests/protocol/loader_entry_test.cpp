// The loader link against the virtual radio on a pseudo-terminal, and against a line the test drives by hand.

#include "platform/clock.h"
#include "protocol/loader_link.h"
#include "protocol/primitives.h"
#include "protocol/exchange_scope.h"
#include "protocol/protocol_constants.h"
#include "support/pty_pair.h"
#include "support/temp_files.h"
#include "support/virtual_radio_process.h"

#include <gtest/gtest.h>


namespace qr5820 {
namespace {

using test::ReadLines;
using test::VirtualRadioProcess;

// Opens the link on the radio's line, reporting an emulator that did not start as a setup failure.
class RadioLink {
public:
    explicit RadioLink(std::vector<std::string> options) : radio(std::move(options)) {
        if (radio.ok()) link.SetPortPath(radio.devicePath());
    }
    ~RadioLink() { (void)link.Close(); }

    VirtualRadioProcess radio;
    LoaderLink link;
};

class LoaderFoundAtEachTrialSpeed : public ::testing::TestWithParam<uint32_t> {};

// The last trial speed walks the whole search, so the radio hears the entry command at every other speed
// first and must take it for noise; the other cases start at their own speed.
TEST_P(LoaderFoundAtEachTrialSpeed, LandsAtTheWorkingSpeed) {
    const uint32_t baud = GetParam();
    RadioLink r({"--entry-baud", std::to_string(baud)});
    ASSERT_TRUE(r.radio.ok()) << "the virtual radio did not start";
    if (baud != kTrialBauds.back()) {
        ASSERT_EQ(r.link.SetFirstTrialBaud(baud), 1);
    }
    ResultCode code = ResultNone;
    ASSERT_EQ(LinkOpen(r.link, &code), 1);
    ASSERT_EQ(r.link.SetReadTimeout(2000), 1);
    EXPECT_EQ(r.link.Connect(), 0);
    EXPECT_EQ(r.link.AnsweredBaud(), baud);
    EXPECT_EQ(r.link.LineSettingsText(), "19200,N,8,2");
    EXPECT_EQ(r.link.GetReadTimeout(), 2000);  // restored
    EXPECT_EQ(r.link.LinkKey(), 0);
}

INSTANTIATE_TEST_SUITE_P(TrialSpeeds, LoaderFoundAtEachTrialSpeed,
                         ::testing::ValuesIn(kTrialBauds.begin(), kTrialBauds.end()),
                         [](const auto& info) { return "Baud" + std::to_string(info.param); });

TEST(LoaderKey, IdentitySetsTheSameKeyOnBothSides) {
    const std::string transcript = test::TempPath("key.log");
    RadioLink r({"--entry-baud", "9600", "--transcript", transcript});
    ASSERT_TRUE(r.radio.ok()) << "the virtual radio did not start";
    ASSERT_EQ(LinkOpen(r.link, nullptr), 1);
    ResultCode code = ResultNone;
    ASSERT_EQ(EnterLoader(r.link, &code), 1);

    uint8_t identity[kIdentitySize];
    ASSERT_EQ(ReadIdentity(r.link, identity, &code), 1);
    EXPECT_EQ(code, ResultNone);
    const std::string model(identity, identity + 8);
    EXPECT_EQ(model, "PZV7731A");
    unsigned sum = 0;
    for (int i = kIdentityKeyFirst; i <= kIdentityKeyLast; ++i) sum += identity[i];
    EXPECT_EQ(r.link.LinkKey(), static_cast<uint8_t>((sum & 0xFF) ^ r.link.LinkSeed()));

    // Scrambled exchanges only work when the radio derived the same key.
    EXPECT_EQ(ExchangeAck(r.link, &code), 1);
    uint8_t info[kFirmwareInfoSize];
    EXPECT_EQ(ReadFirmwareInfo(r.link, info, &code), 1);
    EXPECT_EQ(info[0], 'V');
    EXPECT_EQ(r.link.GetReadTimeout(), 1000);
    EXPECT_EQ(FinishWrite(r.link, &code), 1);
    EXPECT_EQ(r.link.GetReadTimeout(), 1000);  // WaitAckLong restored it
    EXPECT_EQ(SendEnd(r.link, &code), 1);
    EXPECT_EQ(code, ResultNone);
    EXPECT_EQ(LinkClose(r.link, &code), 1);

    bool sawSeed = false;
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%02X", r.link.LinkKey());
    for (const auto& line : ReadLines(transcript))
        if (line.find(" seed ") != std::string::npos) {
            sawSeed = true;
            EXPECT_NE(line.find(expected), std::string::npos) << line;
        }
    EXPECT_TRUE(sawSeed) << "the radio logged no seed";
}

TEST(LoaderKey, IdentityWithoutAcknowledgementLeavesTheKeyAtZero) {
    RadioLink r({"--entry-baud", "9600", "--fault", "identity-no-ack"});
    ASSERT_TRUE(r.radio.ok()) << "the virtual radio did not start";
    ASSERT_EQ(LinkOpen(r.link, nullptr), 1);
    ASSERT_EQ(EnterLoader(r.link, nullptr), 1);
    uint8_t identity[kIdentitySize] = {};
    ResultCode code = ResultNone;
    EXPECT_EQ(ReadIdentity(r.link, identity, &code), 0);
    EXPECT_EQ(code, ResultNoResponse);
    EXPECT_EQ(r.link.LinkKey(), 0);
    EXPECT_EQ(identity[0], 'P');  // the record as read stays in the buffer
    EXPECT_EQ(ReadIdentity(r.link, nullptr, &code), 0);
}

TEST(LoaderPrimitives, FailuresWriteTheirCodeOnlyThroughAPointer) {
    RadioLink r({"--entry-baud", "9600", "--fault", "end-nak"});
    ASSERT_TRUE(r.radio.ok()) << "the virtual radio did not start";
    ResultCode code = ResultNone;
    ASSERT_EQ(LinkOpen(r.link, &code), 1);
    EXPECT_EQ(LinkOpen(r.link, &code), 1);  // already open
    ASSERT_EQ(EnterLoader(r.link, &code), 1);
    uint8_t identity[kIdentitySize];
    ASSERT_EQ(ReadIdentity(r.link, identity, &code), 1);
    EXPECT_EQ(SendEnd(r.link, nullptr), 0);  // answered with NAK; a null code is never written
    EXPECT_EQ(SendEnd(r.link, &code), 0);
    EXPECT_EQ(code, ResultNoResponse);
    EXPECT_EQ(LinkClose(r.link, &code), 1);
    EXPECT_EQ(LinkClose(r.link, &code), 1);  // already closed
}

// The link opened on a line whose other end the test drives by hand, or leaves silent.
class LinkOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
        link.SetPortPath(pty.slavePath());
        ASSERT_EQ(link.Open(), 1);
    }
    void TearDown() override { (void)link.Close(); }

    test::PtyPair pty;
    LoaderLink link;
};

TEST_F(LinkOnPty, SpeedCodesSetTheirLineSpeed) {
    ASSERT_EQ(link.SetReadTimeout(700), 1);
    const struct {
        int code;
        unsigned baud;
    } cases[] = {{0, 19200}, {1, 19200}, {2, 38400}, {3, 57600}, {4, 115200},
                 {5, 230400}, {6, 460800}, {7, 921600}, {8, 19200}, {-1, 19200}};
    for (const auto& c : cases) {
        EXPECT_EQ(link.SetSpeed(c.code), 0);
        EXPECT_EQ(pty.SlaveBaud(), c.baud) << "code " << c.code;
        EXPECT_EQ(link.LineSettingsText(), std::to_string(c.baud) + ",N,8,2");
        EXPECT_TRUE(pty.SlaveIs8N2());
        EXPECT_EQ(link.GetReadTimeout(), 700);
    }
}

TEST_F(LinkOnPty, TheLongAckWaitRestoresTheReadTimeoutOnEveryPath) {
    ASSERT_EQ(link.SetReadTimeout(300), 1);
    ExchangeScope exchange(link, ExchangeKind::Finish);

    pty.Send({kAck});
    EXPECT_TRUE(exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs));
    EXPECT_EQ(link.GetReadTimeout(), 300);

    pty.Send({kNak});
    EXPECT_FALSE(exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs));
    EXPECT_EQ(link.GetReadTimeout(), 300);

    const uint32_t start = SystemClock().TickCountMs();
    EXPECT_FALSE(exchange.ReceiveByteWithin(kAck, kLongAckTimeoutMs));  // nothing comes: the long timeout
    EXPECT_GE(SystemClock().TickCountMs() - start, static_cast<uint32_t>(kLongAckTimeoutMs));
    EXPECT_EQ(link.GetReadTimeout(), 300);
}

TEST(LoaderSeed, MinutePlusSecond) {
    EXPECT_EQ(SeedFromTime(59, 59), 118);
    EXPECT_EQ(SeedFromTime(0, 0), 0);
    EXPECT_EQ(SeedFromTime(12, 30), 42);
}

}  // namespace
}  // namespace qr5820
