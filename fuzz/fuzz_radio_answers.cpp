// Fuzz target: everything "the radio" answers comes from the fuzzer, and the whole Write operation
// runs against it on an in-process line with a simulated clock. The first byte picks the settings
// (boot check, speed choice, how the questions are answered); the rest is the line's script of
// answers (support/fake_serial_line.h). Checked on every input: the port is closed at the end, and
// "Writing completed." comes only when the radio acknowledged every block frame (each of them the
// frame of the next block to write), the checksum, the finish and the end command.

#include "support/fake_serial_line.h"
#include "support/line_review.h"
#include "support/recording_front_end.h"
#include "support/simulated_clock.h"
#include "support/test_firmware.h"
#include "protocol/block_frame.h"
#include "update/messages.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace qr5820 {
namespace {

constexpr uint8_t kSettingBootCheck = 0x01;
constexpr uint8_t kSettingNormalSpeed = 0x02;
constexpr uint8_t kSettingCancelFirstQuestion = 0x04;

void Require(bool property) {
    if (!property) std::abort();
}

void AppendFrames(const BlockList& blocks, std::vector<std::vector<uint8_t>>& frames) {
    for (const ImageBlock& block : blocks) {
        if (block.length < 1 || block.length > ImageBlock::kCapacity) continue;
        const BlockFrame frame = BuildBlockFrame(block.address, std::span(block.data).first(block.length));
        frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + frame.size);
    }
}

}  // namespace
}  // namespace qr5820

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qr5820;
    if (size == 0) return 0;
    // A few blocks keep each run short; the steps around them are those of a full write.
    static const test::TestFirmware firmware = test::TestFirmware::Short(4, 2);
    const uint8_t settings = data[0];

    UpdaterState state = firmware.State();
    state.bootCheck = (settings & kSettingBootCheck) ? 1 : 0;
    state.speedChoice = (settings & kSettingNormalSpeed) ? kSpeedChoiceNormal : kSpeedChoiceHigh;
    test::SimulatedClock clock;
    test::FakeSerialLine line(std::span(data + 1, size - 1), clock);
    LoaderLink link(line, clock);
    link.SetPortPath("fuzz");
    test::RecordingFrontEnd ui;
    if (settings & kSettingCancelFirstQuestion) ui.answers.push_back(BoxAnswer::Cancel);
    Updater updater(state, link, ui);

    const WriteReport report = OnWrite(updater);

    Require(!line.IsOpen() && !link.IsOpen());
    int completedBoxes = 0;
    for (const auto& box : ui.boxes) completedBoxes += box.text == kTextWritingCompleted;
    Require(completedBoxes == (report.outcome == WriteOutcome::Completed ? 1 : 0));
    if (report.outcome != WriteOutcome::Completed) return 0;

    const test::LineReview review = test::ReviewLine(line.Events());
    std::vector<std::vector<uint8_t>> expected;
    AppendFrames(state.mainBlocks, expected);
    if (state.bootCheck == 1 && state.bootVersionMatches == 0) AppendFrames(state.bootBlocks, expected);
    Require(review.blockFrames == expected && review.unacknowledgedFrames == 0);
    Require(review.checksumAcknowledged && review.finishAcknowledged);
    Require(review.endAcknowledged && review.endWasLastCommand);
    return 0;
}
