/*
 * Tests the serial port and the loader link built on it against a pseudo-terminal pair. The link
 * opens the pair's slave side, and the test drives the other end with PtyPair Send and Receive and
 * reads back the slave's speed and framing. The tests cover line settings, the open and close
 * state rules, exclusive opening, port numbers taken from a table filled by the QR5820_PORTS
 * variable, the XOR link key, reads that come up short, and input left over from before a write.
 * Settings made while the port is closed take effect at the next Open.
 */
#include "link/serial_port.h"
#include "platform/clock.h"
#include "protocol/loader_link.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qr5820 {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;

// SetUp fails the test when no pseudo-terminal can be made. TearDown closes the link and ignores
// the result, so a test that leaves the link open does not carry it into the next test.
class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
        link.SetPortPath(pty.slavePath());
    }
    void TearDown() override { (void)link.Close(); }

    PtyPair pty;
    LoaderLink link;
};

TEST_F(SerialPortOnPty, OpenSetsTheLineAnd8N2) {
    // Spaces in the settings text are accepted, and LineSettingsText gives the settings back
    // without them.
    ASSERT_TRUE(link.SetLineSettings("19200, N, 8, 2"));
    EXPECT_EQ(link.LineSettingsText(), "19200,N,8,2");
    ASSERT_EQ(link.Open(), 1);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(pty.SlaveBaud(), 19200u);
    EXPECT_TRUE(pty.SlaveIs8N2());
    EXPECT_EQ(link.IsSerialPort(), 1);  // a pseudo-terminal counts as a serial line
}

TEST_F(SerialPortOnPty, SettingsOnAClosedPortWaitForTheNextOpen) {
    // Both setters return 1 on a closed port. The slave's speed after Open shows that the stored
    // line settings were applied.
    EXPECT_EQ(link.SetReadTimeout(4000), 1);
    EXPECT_EQ(link.SetLineSettings("57600,N,8,2"), 1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.GetReadTimeout(), 4000);
    ASSERT_EQ(link.Open(), 1);
    EXPECT_EQ(pty.SlaveBaud(), 57600u);
}

TEST_F(SerialPortOnPty, OpenCloseAndSetOpenFollowTheStateRules) {
    // SetOpen to the current state returns 1 and changes nothing. Close on a port that is already
    // closed also returns 1.
    EXPECT_EQ(link.SetOpen(0), 1);  // already closed
    ASSERT_EQ(link.SetOpen(1), 1);
    EXPECT_EQ(link.SetOpen(1), 1);  // already open: nothing happens
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(link.Close(), 1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.Close(), 1);
}

// The link holds the slave path, so a second SerialPort on the same path gets 0 and stays closed.
TEST_F(SerialPortOnPty, ASecondOpenOfAHeldPortFails) {
    ASSERT_EQ(link.Open(), 1);
    SerialPort other;
    other.SetPortPath(pty.slavePath());
    EXPECT_EQ(other.Open(), 0);
    EXPECT_FALSE(other.IsOpen());
}

TEST(SerialPortOpen, AnAbsentDeviceFailsAndStaysClosed) {
    SerialPort port;
    port.SetPortPath("/dev/qr5820-no-such-port");
    EXPECT_EQ(port.Open(), 0);
    EXPECT_FALSE(port.IsOpen());
    // A closed port's Read returns 0 even when given a null buffer and a count of zero.
    EXPECT_EQ(port.Read(nullptr, 0), 0);
}

// QR5820_PORTS lists both slave paths separated by a colon. The test looks for the number that
// maps to the first path and expects the second path at the next number. It saves the variable
// beforehand and restores it at the end.
TEST(SerialPortNumber, SetPortNumberOnAnOpenPortReopensUnderTheNewNumber) {
    PtyPair first, second;
    ASSERT_TRUE(first.ok() && second.ok());
    const char* saved = std::getenv("QR5820_PORTS");
    const std::string savedPorts = saved ? saved : "";
    setenv("QR5820_PORTS", (first.slavePath() + ":" + second.slavePath()).c_str(), 1);

    PortTable table;
    SerialPort port;
    port.SetPortTable(table);
    ASSERT_EQ(port.SetPortNumber(1), 1);
    int firstNumber = 0;
    for (int n = 1; n <= 256 && !firstNumber; ++n) {
        ASSERT_EQ(port.SetPortNumber(n), 1);
        if (port.DevicePath() == first.slavePath()) firstNumber = n;
    }
    ASSERT_NE(firstNumber, 0) << "QR5820_PORTS entries are not in the port table";
    ASSERT_EQ(port.Open(), 1);

    // Changing the number of an open port closes it and reopens it on the new path. The probe byte
    // arriving at the second pty shows that writes now go to the new device.
    ASSERT_EQ(port.SetPortNumber(firstNumber + 1), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DevicePath(), second.slavePath());
    const uint8_t probe = 0x42;
    ASSERT_EQ(port.WriteBlock(&probe, 1), 1);
    EXPECT_EQ(second.Receive(1, 500ms), std::vector<uint8_t>{0x42});

    // Number 0 keeps the current number but still closes and reopens the port.
    ASSERT_EQ(port.SetPortNumber(0), 1);  // keeps the number, closes and reopens
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortNumber(), firstNumber + 1);
    (void)port.Close();

    if (saved) setenv("QR5820_PORTS", savedPorts.c_str(), 1); else unsetenv("QR5820_PORTS");
}

// The identity is all zero except two bytes, 0x30 and 0x05, which sum to 0x35, so the key is 0x35
// XOR seed. From then on, block and byte writes XOR every byte with the key, WriteLinkSeed sends
// the seed as it is, and Read XORs incoming bytes, so 0x16^key reads back as 0x16.
TEST_F(SerialPortOnPty, TheLinkKeyScramblesEveryByteButTheSeed) {
    ASSERT_EQ(link.Open(), 1);
    const std::vector<uint8_t> plain = {0x00, 0x06, 0x58, 0xFF};
    ASSERT_EQ(link.WriteBlock(plain.data(), static_cast<uint16_t>(plain.size())), 1);
    EXPECT_EQ(pty.Receive(4, 500ms), plain);  // key 0 before the identity exchange

    const uint8_t seed = link.NewLinkSeed();
    uint8_t identity[48] = {};
    identity[32] = 0x30;
    identity[43] = 0x05;
    const uint8_t key = link.DeriveLinkKey(identity);
    EXPECT_EQ(key, static_cast<uint8_t>(0x35 ^ seed));

    ASSERT_EQ(link.WriteBlock(plain.data(), static_cast<uint16_t>(plain.size())), 1);
    ASSERT_EQ(link.WriteByte(0x06), 1);
    ASSERT_EQ(link.WriteLinkSeed(), 1);
    std::vector<uint8_t> expected;
    for (uint8_t b : plain) expected.push_back(b ^ key);
    expected.push_back(0x06 ^ key);
    expected.push_back(seed);
    EXPECT_EQ(pty.Receive(expected.size(), 500ms), expected);

    pty.Send({static_cast<uint8_t>(0x16 ^ key)});
    uint8_t answer = 0;
    ASSERT_EQ(link.Read(&answer, 1), 1);
    EXPECT_EQ(answer, 0x16);
}

// Only 47 of the 48 requested bytes arrive, so Read returns 0 once the 200 ms timeout runs out. A
// full 48 bytes afterwards makes the read succeed.
TEST_F(SerialPortOnPty, AReadShortOfItsCountFailsWithinTheTimeout) {
    ASSERT_EQ(link.Open(), 1);
    ASSERT_EQ(link.SetReadTimeout(200), 1);
    pty.Send(std::vector<uint8_t>(47, 0xAA));
    uint8_t buffer[48];
    const uint32_t start = SystemClock().TickCountMs();
    EXPECT_EQ(link.Read(buffer, 48), 0);
    EXPECT_LT(SystemClock().TickCountMs() - start, 5000u);  // bounded, not a speed target

    pty.Send(std::vector<uint8_t>(48, 0xAB));
    ASSERT_EQ(link.Read(buffer, 48), 1);
    EXPECT_EQ(buffer[47], 0xAB);
}

// A byte queued before a write is dropped. Only 0x06, sent after the write, is read, and the read
// before it times out with 0.
TEST_F(SerialPortOnPty, ABytePendingBeforeAWriteIsNeverRead) {
    ASSERT_EQ(link.Open(), 1);
    ASSERT_EQ(link.SetReadTimeout(200), 1);
    pty.Send({0x15});
    SystemClock().SleepMs(50);  // let the stale byte reach the port's input queue
    ASSERT_EQ(link.WriteByte(0x45), 1);
    EXPECT_EQ(pty.Receive(1, 500ms), std::vector<uint8_t>{0x45});
    uint8_t answer = 0;
    EXPECT_EQ(link.Read(&answer, 1), 0);
    pty.Send({0x06});
    ASSERT_EQ(link.Read(&answer, 1), 1);
    EXPECT_EQ(answer, 0x06);
}

// Delay(0) returns without waiting. Delay(50) lasts at least 50 ms on the system tick count.
TEST(SerialPortDelay, WaitsAtLeastTheRequestedTicks) {
    SerialPort port;
    const uint32_t start = SystemClock().TickCountMs();
    port.Delay(0);
    port.Delay(50);
    EXPECT_GE(SystemClock().TickCountMs() - start, 50u);
}

}  // namespace
}  // namespace qr5820
