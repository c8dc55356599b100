// The radio as part of a bench: its device link, and the hand that makes it arrive, leave, or pulls its cable.
#include "radio_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>

namespace qr5820 {
namespace {

constexpr std::uint8_t kIdentityCommand = 0x02;

class BenchTest : public VirtualRadioTest {
protected:
    // One bench command, written into the radio's FIFO as `echo COMMAND > FIFO` would.
    void Command(const std::string& line) {
        const int fifo = open(PathOf("control").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifo, 0) << "the control FIFO is not open for reading";
        const std::string text = line + "\n";
        EXPECT_EQ(write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fifo);
        ASSERT_TRUE(TranscriptShows("control " + line + " -> none"));
    }

    // The entry command at `baud`; true when SYN and then ACK at 19200 come back.
    bool Enters(unsigned baud) {
        if (!client_.SetLine(baud) || !client_.Write(kEntryCommand)) return false;
        if (client_.Read(1, kSilence) != Bytes{kSyn}) return false;
        return client_.SetLine(19200) && client_.Read(1, kAnswerLimit) == Bytes{kAck};
    }
};

std::string LinkTarget(const std::string& path) {
    std::array<char, 256> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : std::string();
}

TEST_F(BenchTest, LinkLeadsToTheDeviceWhileTheRadioRuns) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--link", PathOf("port1")}));
    EXPECT_EQ(LinkTarget(PathOf("port1")), radio_.DevicePath());
    EXPECT_TRUE(TranscriptShows("link " + PathOf("port1") + " -> none"));
    // Only the link itself is left in the folder: the temporary name was renamed into place.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(""))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"port1", "transcript.txt"}));

    radio_.Signal(SIGTERM);
    EXPECT_EQ(radio_.WaitForExit(kAnswerLimit), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(PathOf("port1")));
}

TEST_F(BenchTest, RadioThatLeftHearsNothingAndOneThatArrivesAnswersAtItsSpeed) {
    ASSERT_NO_FATAL_FAILURE(StartRadio({"--control", PathOf("control"), "--absent"}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    EXPECT_FALSE(Enters(38400)) << "a radio away answered";
    EXPECT_TRUE(TranscriptShows("ignored 8 bytes at 38400 8N2 -> none (away)"));

    ASSERT_NO_FATAL_FAILURE(Command("arrive 9600"));
    EXPECT_TRUE(Enters(9600));

    // Switched off in the middle of a session: the identity is never answered.
    ASSERT_NO_FATAL_FAILURE(Command("leave"));
    ASSERT_TRUE(client_.Write({kIdentityCommand}));
    EXPECT_TRUE(client_.Read(1, kSilence).empty());

    // Back in its loader: a fresh session at the speed where it answered last.
    ASSERT_NO_FATAL_FAILURE(Command("arrive"));
    EXPECT_TRUE(Enters(9600));
}

TEST_F(BenchTest, PulledCableTakesTheDeviceAndItsLinkAway) {
    ASSERT_NO_FATAL_FAILURE(
        StartRadio({"--link", PathOf("port1"), "--control", PathOf("control"), "--dump", PathOf("flash.bin")}));
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(Enters(38400));

    ASSERT_NO_FATAL_FAILURE(Command("pull"));
    EXPECT_EQ(radio_.WaitForExit(kAnswerLimit), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(PathOf("port1")));
    EXPECT_FALSE(client_.Write({kAck})) << "the line still takes bytes after the pull";
    struct stat device {};
    EXPECT_NE(stat(radio_.DevicePath().c_str(), &device), 0) << "the device is still there";
    EXPECT_EQ(WaitForFile(PathOf("flash.bin")).size(), 0x100000u);
    EXPECT_FALSE(std::filesystem::exists(PathOf("control"))) << "the FIFO the radio made is left behind";
}

}  // namespace
}  // namespace qr5820
