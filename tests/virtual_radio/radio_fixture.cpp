/*
 * Builds the command frames the tests send, and runs each test's fixture: a fresh temporary
 * folder, an emulator process and a client on its device. A test calls StartRadio, then OpenPort,
 * then EnterLoader or OpenSession, and then talks through Exchange. The transcript and dump
 * helpers poll files, because the emulator writes them while the test runs. TearDown closes the
 * client, kills the emulator and removes the folder.
 */
#include "radio_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <thread>

namespace qr5820 {
namespace {

// The entry command is sent at this speed; the loader answers at kSessionBaud once SYN has come
// back.
constexpr unsigned kEntryBaud = 38400;
constexpr unsigned kSessionBaud = 19200;

void PushBigEndian(Bytes& bytes, std::uint32_t value, int size) {
    // Emits the low `size` bytes of `value`, most significant first: 0x08008000 with size 4 gives
    // 08 00 80 00.
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

Bytes Padded(const std::string& text, std::uint8_t pad, std::size_t size) {
    Bytes bytes(text.begin(), text.end());
    // resize pads and also truncates: "B2.5" padded with 0xFF to 16 gives four text bytes and
    // twelve 0xFF.
    bytes.resize(size, pad);
    return bytes;
}

Bytes BlockFrame(std::uint32_t address, const Bytes& data, std::uint8_t checksumError) {
    Bytes frame = {0x58};
    PushBigEndian(frame, address, 4);
    // The length is a single byte, so 128 data bytes give 0x80.
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    // The data sum is taken modulo 256, then `checksumError` is added so a test can send a wrong
    // one: data 01 02 03 with error 1 gives 07.
    frame.push_back(static_cast<std::uint8_t>(std::accumulate(data.begin(), data.end(), 0u) + checksumError));
    return frame;
}

Bytes VerifyCommand(std::uint32_t first, std::uint32_t last, std::uint16_t sum) {
    Bytes command = {0xF3};
    PushBigEndian(command, first, 4);
    PushBigEndian(command, last, 4);
    PushBigEndian(command, sum, 2);
    return command;
}

void VirtualRadioTest::SetUp() {
    // mkdtemp rewrites the XXXXXX in place, which is why the template lives in a writable array.
    char folder[] = "/tmp/virtual_radio_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
}

void VirtualRadioTest::TearDown() {
    client_.Close();
    // The emulator is killed whether or not the test already stopped it, and the fixture waits up
    // to 2 s before removing the folder it may still be writing.
    radio_.Signal(SIGKILL);
    radio_.WaitForExit(2s);
    std::filesystem::remove_all(folder_);
}

std::string VirtualRadioTest::PathOf(const std::string& name) const { return folder_ + "/" + name; }

void VirtualRadioTest::StartRadio(std::vector<std::string> args) {
    // The transcript option always comes first, and the test's own arguments follow it.
    args.insert(args.begin(), {"--transcript", PathOf("transcript.txt")});
    std::string why;
    // FAIL returns only from this function; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test.
    if (!radio_.Start(args, why)) FAIL() << "the emulator did not start: " << why;
}

void VirtualRadioTest::OpenPort() {
    ASSERT_TRUE(client_.Open(radio_.DevicePath())) << "cannot open " << radio_.DevicePath();
}

void VirtualRadioTest::EnterLoader() {
    // The order matters: SYN arrives at the entry speed, and ACK only after the switch to the
    // session speed.
    ASSERT_TRUE(client_.SetLine(kEntryBaud));
    ASSERT_TRUE(client_.Write(kEntryCommand));
    ASSERT_EQ(client_.Read(1, kAnswerLimit), Bytes{kSyn});
    ASSERT_TRUE(client_.SetLine(kSessionBaud));
    ASSERT_EQ(client_.Read(1, kAnswerLimit), Bytes{kAck});
}

void VirtualRadioTest::OpenSession(std::uint8_t key) {
    ASSERT_NO_FATAL_FAILURE(EnterLoader());
    ASSERT_TRUE(client_.Write({0x02}));
    const Bytes identity = client_.Read(48, kAnswerLimit);
    ASSERT_EQ(identity.size(), 48u);
    // The seed is the sum of identity bytes 32 to 43, truncated to a byte and XORed with `key`: a
    // sum of 0x1234 gives 0x34, and with key 0x5A the seed is 0x6E.
    const unsigned serialSum = std::accumulate(identity.begin() + 32, identity.begin() + 44, 0u);
    ASSERT_TRUE(client_.WriteRaw(static_cast<std::uint8_t>(serialSum) ^ key));
    // This confirming exchange still runs unkeyed on the client side; the key applies only to what
    // follows.
    ASSERT_EQ(Exchange({kAck}), kAck);
    client_.SetKey(key);
}

std::optional<std::uint8_t> VirtualRadioTest::Exchange(const Bytes& command, std::chrono::milliseconds limit) {
    if (!client_.Write(command)) return std::nullopt;
    const Bytes answer = client_.Read(1, limit);
    if (answer.empty()) return std::nullopt;
    return answer[0];
}

std::vector<std::string> VirtualRadioTest::TranscriptLines() const {
    std::ifstream in(PathOf("transcript.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        // A timed line starts with one or more digits and then a space, so "1234 erase 02 -> ACK"
        // becomes "erase 02 -> ACK". Other lines get an "(untimed) " prefix: they never match an
        // expected line but still show in failure messages.
        const bool timed = space != std::string::npos && space > 0 &&
                           line.find_first_not_of("0123456789") == space;
        lines.push_back(timed ? line.substr(space + 1) : "(untimed) " + line);
    }
    return lines;
}

::testing::AssertionResult VirtualRadioTest::TranscriptShows(const std::string& line,
                                                             std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // The do-while reads the transcript at least once even with a zero limit, and rereads the
    // whole file every 5 ms while the emulator appends to it.
    do {
        for (const std::string& seen : TranscriptLines()) {
            if (seen == line) return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < giveUp);
    return ::testing::AssertionFailure() << "the transcript has no line '" << line << "'; it holds "
                                         << ::testing::PrintToString(TranscriptLines());
}

Bytes VirtualRadioTest::WaitForFile(const std::string& path, std::chrono::milliseconds limit) const {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // Only the file's appearance is awaited; a limit of 0 ms checks once.
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= giveUp) return {};
        std::this_thread::sleep_for(5ms);
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qr5820
