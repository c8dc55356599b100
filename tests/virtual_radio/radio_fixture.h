#pragma once

#include "named_case.h"
#include "pty_client.h"
#include "radio_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qr5820 {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kSyn = 0x16;
// How long a test listens before it concludes that no answer is coming; the radio answers within a millisecond.
constexpr auto kSilence = 250ms;
constexpr auto kAnswerLimit = 2s;

// "GFTWOT" and its two bytes.
const Bytes kEntryCommand = {0x47, 0x46, 0x54, 0x57, 0x4F, 0x54, 0x91, 0x13};

// The text followed by `pad` up to `size` bytes.
Bytes Padded(const std::string& text, std::uint8_t pad, std::size_t size = 16);

// 'X', address (high byte first), n, data, the sum of the data plus `checksumError`.
Bytes BlockFrame(std::uint32_t address, const Bytes& data, std::uint8_t checksumError = 0);

// 0xF3, first, last, sum (high bytes first).
Bytes VerifyCommand(std::uint32_t first, std::uint32_t last, std::uint16_t sum);

// Starts the emulator in a test's own folder, talks to it as the updater would, and reads its transcript.
class VirtualRadioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's folder.
    std::string PathOf(const std::string& name) const;

    // Starts the emulator with a transcript and `args`; a fatal failure when it does not start.
    void StartRadio(std::vector<std::string> args);

    // Opens the port at the default 38400 baud; a fatal failure when it cannot.
    void OpenPort();

    // The entry command at 38400, SYN, the switch to 19200, ACK.
    void EnterLoader();

    // EnterLoader, then the identity exchange with a seed chosen so that the link key is `key`.
    void OpenSession(std::uint8_t key = 0x5A);

    // Writes a command and reads one answer byte; nothing when none comes within `limit`.
    std::optional<std::uint8_t> Exchange(const Bytes& command, std::chrono::milliseconds limit = kAnswerLimit);

    // Success once the transcript holds this line (without its time) within `limit`.
    ::testing::AssertionResult TranscriptShows(const std::string& line, std::chrono::milliseconds limit = kAnswerLimit);

    // The transcript lines without their times, or empty when the transcript has not been written yet.
    std::vector<std::string> TranscriptLines() const;

    // The whole file, once it exists; empty when it does not appear within `limit`.
    Bytes WaitForFile(const std::string& path, std::chrono::milliseconds limit = kAnswerLimit) const;

    RadioProcess radio_;
    PtyClient client_;

private:
    std::string folder_;
};

}  // namespace qr5820
