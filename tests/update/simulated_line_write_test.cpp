// Whole Write operations on an in-process line with a simulated clock: a scripted radio answers, and
// the record of the line shows what went out. These runs take no wall time for the protocol's waits,
// so they also pin down what a spoiled answer anywhere in a session leads to.

#include "support/radio_script.h"
#include "support/simulated_write.h"
#include "protocol/block_frame.h"
#include "protocol/protocol_constants.h"
#include "update/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr5820 {
namespace {

constexpr int kMainBlocks = 6;
constexpr int kBootBlocks = 3;

std::vector<std::vector<uint8_t>> FramesOf(const BlockList& blocks) {
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& block : blocks) {
        const BlockFrame frame = BuildBlockFrame(block.address, std::span(block.data).first(block.length));
        frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + frame.size);
    }
    return frames;
}

TEST(SimulatedLineWrite, AGoodSessionCompletesWithEveryFrameOnTheWire) {
    const struct {
        const char* name;
        uint8_t bootCheck;
        test::RadioBootVersion radioBoot;
    } cases[] = {
        {"main only", 0, test::RadioBootVersion::Same},
        {"main and boot", 1, test::RadioBootVersion::Other},
    };
    for (const auto& c : cases) {
        const UpdaterState planned = test::TestFirmware::Short(kMainBlocks, kBootBlocks).State();
        UpdaterState scripted = planned;
        scripted.bootCheck = c.bootCheck;
        test::SimulatedWrite write(test::TestFirmware::Short(kMainBlocks, kBootBlocks),
                                   test::GoodSessionScript(scripted, c.radioBoot).bytes, c.bootCheck);

        EXPECT_EQ(write.report.outcome, WriteOutcome::Completed) << c.name;
        ASSERT_FALSE(write.ui.boxes.empty()) << c.name;
        EXPECT_EQ(write.ui.boxes.back().text, kTextWritingCompleted) << c.name;
        auto expected = FramesOf(planned.mainBlocks);
        if (c.radioBoot == test::RadioBootVersion::Other) {
            const auto boot = FramesOf(planned.bootBlocks);
            expected.insert(expected.end(), boot.begin(), boot.end());
        }
        EXPECT_EQ(write.review.blockFrames, expected) << c.name;
        EXPECT_EQ(write.review.unacknowledgedFrames, 0) << c.name;
        EXPECT_TRUE(write.review.checksumAcknowledged && write.review.finishAcknowledged) << c.name;
        EXPECT_TRUE(write.review.endAcknowledged && write.review.endWasLastCommand) << c.name;
        EXPECT_EQ(write.line.Opens(), 1) << c.name;
        EXPECT_FALSE(write.line.IsOpen()) << c.name;
        // The erases' sleeps and the link's settling waits passed on the simulated clock.
        EXPECT_GE(write.clock.NowMs(), 10u * 100u) << c.name;
    }
}

// One answer of a good session spoiled: a NAK in its place, or silence from there on.
TEST(SimulatedLineWrite, ASpoiledAnswerNeverEndsInWritingCompleted) {
    const struct {
        const char* answer;
        bool silence;
        const char* lastBox;
    } cases[] = {
        {"identity", true, kTextConnection},
        {"identity ack", false, kTextConnection},
        {"speed", false, kTextConnection},
        {"erase 11", false, kTextConnection},
        {"block 0", false, kTextConnection},
        {"block 5", true, kTextConnection},
        {"verify", false, kTextConnection},
        {"finish", true, kTextConnection},
        {"boot speed", false, kTextConnection},
        {"boot block 2", false, kTextConnection},
        {"boot finish", true, kTextConnection},
        {"end", false, kTextConnection},
    };
    for (const auto& c : cases) {
        UpdaterState scripted = test::TestFirmware::Short(kMainBlocks, kBootBlocks).State();
        scripted.bootCheck = 1;
        const test::RadioScript good = test::GoodSessionScript(scripted, test::RadioBootVersion::Other);
        std::vector<uint8_t> script = good.bytes;
        const size_t at = good.OffsetOf(c.answer);
        if (c.silence) {
            script.resize(at);
        } else {
            ASSERT_EQ(script[at], 1) << c.answer;  // a one-byte answer: the NAK replaces it, still scrambled
            script[at + 1] ^= kAck ^ kNak;
        }
        test::SimulatedWrite write(test::TestFirmware::Short(kMainBlocks, kBootBlocks), script, 1);

        EXPECT_EQ(write.report.outcome, WriteOutcome::Failed) << c.answer;
        ASSERT_FALSE(write.ui.boxes.empty()) << c.answer;
        EXPECT_EQ(write.ui.boxes.back().text, c.lastBox) << c.answer;
        EXPECT_FALSE(write.line.IsOpen()) << c.answer;
        const bool allAcknowledged = write.review.unacknowledgedFrames == 0 && write.review.checksumAcknowledged &&
                                     write.review.finishAcknowledged && write.review.endAcknowledged;
        EXPECT_FALSE(allAcknowledged) << c.answer;
    }
}

}  // namespace
}  // namespace qr5820
