// Whole Write operations against the virtual radio: what reaches its flash, the progress the
// front end is shown, and the order and timing of the commands on the wire.

#include "support/no_pause_clock.h"
#include "support/recording_front_end.h"
#include "support/test_firmware.h"
#include "support/temp_files.h"
#include "support/virtual_radio_process.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

using test::ReadLines;
using test::VirtualRadioProcess;

// The n-th whitespace-separated field of a transcript line.
std::string Field(const std::string& line, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i <= n; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string::npos) return {};
        const size_t end = line.find(' ', pos);
        if (i == n) return line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end;
    }
    return {};
}

std::vector<std::string> Events(const std::vector<std::string>& transcript, const std::string& event) {
    std::vector<std::string> lines;
    for (const auto& line : transcript)
        if (Field(line, 1) == event) lines.push_back(line);
    return lines;
}

class FullWrite : public ::testing::Test {
protected:
    // On the system's clock the radio gets every pause a real one needs (the erase spacing is checked so);
    // a case whose point is not time runs on the no-pause clock and still sends every block.
    void Run(std::vector<std::string> radioOptions, Clock& clock = SystemClock()) {
        dump = test::TempPath("flash.bin");
        transcriptPath = test::TempPath("radio.log");
        radioOptions.insert(radioOptions.end(), {"--entry-baud", "9600", "--dump", dump, "--transcript", transcriptPath});
        VirtualRadioProcess radio(radioOptions);
        ASSERT_TRUE(radio.ok()) << "the virtual radio did not start";
        LoaderLink link(SystemSerialDevices(), clock);
        link.SetPortPath(radio.devicePath());
        Updater updater{state, link, ui};
        report = OnWrite(updater);
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(radio.Stop(), 0);
        flash = test::ReadBytes(dump);
        transcript = ReadLines(transcriptPath);
    }

    test::TestFirmware firmware = test::TestFirmware::Full();
    UpdaterState state = firmware.State();
    test::RecordingFrontEnd ui;
    WriteReport report{};
    std::string dump, transcriptPath;
    std::vector<unsigned char> flash;
    std::vector<std::string> transcript;
};

TEST_F(FullWrite, WriteMainPutsTheMainRangeIntoFlashWithEveryProgressStep) {
    Run({});
    ASSERT_EQ(report.outcome, WriteOutcome::Completed);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Writing completed.");
    EXPECT_EQ(ui.boxes.back().title, "Updater for QR-5820");
    EXPECT_EQ(ui.boxes.back().icon, BoxIcon::Information);

    EXPECT_TRUE(firmware.MatchesFlash(flash, test::Range::Main)) << "main range differs from the image";
    EXPECT_TRUE(firmware.FlashIsErased(flash, test::Range::Boot)) << "the boot range was touched";

    EXPECT_EQ(ui.ranges, std::vector<int>{7936});
    std::vector<int> expected;
    for (int i = 0; i <= 7936; ++i) expected.push_back(i);
    expected.push_back(-1);
    EXPECT_EQ(ui.positions, expected);
    EXPECT_EQ(ui.controlEvents, (std::vector<std::string>{"lock", "unlock"}));
    EXPECT_EQ(ui.foreignThreadCalls, 0);

    const auto erases = Events(transcript, "erase");
    std::vector<std::string> sectors;
    for (const auto& line : erases) sectors.push_back(Field(line, 2));
    EXPECT_EQ(sectors, (std::vector<std::string>{"11", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
    for (size_t i = 1; i < erases.size(); ++i)
        EXPECT_GE(std::stol(Field(erases[i], 0)) - std::stol(Field(erases[i - 1], 0)), 99) << erases[i];
    EXPECT_TRUE(Events(transcript, "boot-prepare").empty());
    EXPECT_EQ(Events(transcript, "end").size(), 1u);
}

TEST_F(FullWrite, WriteMainAndBootAlsoReplacesTheBootProgram) {
    state.bootCheck = 1;
    // Its point is what reaches the flash and the bar; the main procedure runs with its pauses in the case above.
    test::NoPauseClock noPauses;
    Run({"--boot-version", "B0.90.00"}, noPauses);
    ASSERT_EQ(report.outcome, WriteOutcome::Completed);
    EXPECT_TRUE(firmware.MatchesFlash(flash, test::Range::Main));
    EXPECT_TRUE(firmware.MatchesFlash(flash, test::Range::Boot));

    EXPECT_EQ(ui.ranges, std::vector<int>{8064});
    std::vector<int> expected;
    for (int i = 0; i <= 7936; ++i) expected.push_back(i);
    for (int i = 7936; i <= 8064; ++i) expected.push_back(i);
    expected.push_back(-1);
    EXPECT_EQ(ui.positions, expected);

    const auto bootSpeed = Events(transcript, "boot-speed");
    ASSERT_EQ(bootSpeed.size(), 1u);
    EXPECT_EQ(Field(bootSpeed[0], 2), "4");  // both speed confirmations came: the fast boot transfer
    std::vector<std::string> order;
    for (const auto& line : transcript) {
        const std::string event = Field(line, 1);
        if (event == "verify" || event == "finish" || event == "boot-prepare" || event == "boot-finish" ||
            event == "end" || (event == "erase" && Field(line, 2) == "01"))
            order.push_back(event);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"verify", "finish", "boot-prepare", "erase", "boot-finish", "end"}));
}

}  // namespace
}  // namespace qr5820
