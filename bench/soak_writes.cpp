// The soak: many consecutive Writes through one link into one long-running virtual radio at the
// fastest speed code, without wire-time simulation. Each write is followed by a byte-for-byte
// comparison of the radio's flash dump with the main range written; two images alternate, so every
// write must really change the flash. Every tenth write instead meets a fault picked at random from
// the radio's fault list (through its --fault-file) and must end with the fault's message and exit
// status; the write after it must succeed again. Prints a summary table.
//   soak_writes [WRITES [SEED]]   (default 100 writes)

#include "cli/common/exit_status.h"
#include "support/recording_front_end.h"
#include "support/temp_files.h"
#include "support/test_firmware.h"
#include "support/virtual_radio_process.h"
#include "update/messages.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace qr5820 {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFastestSpeedCode = 7;  // 921600 baud
constexpr int kFaultEvery = 10;
constexpr auto kHangLimit = std::chrono::minutes(3);
constexpr auto kDumpWaitLimit = std::chrono::seconds(5);

enum class FaultArgument { None, MainSector, BlockNumber };

// The radio's faults as a main-only Write meets them, with the message and status each must end in.
struct SoakFault {
    const char* name;
    FaultArgument argument;
    const char* lastBox;
    int exitStatus;
};

const SoakFault kFaults[] = {
    // name               argument                     last box                 exit
    {"no-syn",            FaultArgument::None,         kTextConnection,         kExitError},
    {"no-entry-ack",      FaultArgument::None,         kTextConnection,         kExitError},
    {"identity-no-ack",   FaultArgument::None,         kTextConnection,         kExitError},
    {"wrong-model",       FaultArgument::None,         kTextWrongModel,         kExitError},
    {"boot-silent",       FaultArgument::None,         kTextWritingCompleted,   kExitCompleted},
    {"fwinfo-silent",     FaultArgument::None,         kTextConnection,         kExitError},
    {"speed-nak",         FaultArgument::None,         kTextConnection,         kExitError},
    {"speed-no-confirm",  FaultArgument::None,         kTextWritingCompleted,   kExitCompleted},
    {"speed-one-confirm", FaultArgument::None,         kTextWritingCompleted,   kExitCompleted},
    {"erase-nak",         FaultArgument::MainSector,   kTextConnection,         kExitError},
    {"block-nak",         FaultArgument::BlockNumber,  kTextConnection,         kExitError},
    {"block-silent",      FaultArgument::BlockNumber,  kTextConnection,         kExitError},
    {"hangup-at-block",   FaultArgument::BlockNumber,  kTextConnection,         kExitError},
    {"garble-at-block",   FaultArgument::BlockNumber,  kTextConnection,         kExitError},
    {"verify-nak",        FaultArgument::None,         kTextConnection,         kExitError},
    {"finish-nak",        FaultArgument::None,         kTextConnection,         kExitError},
    {"end-nak",           FaultArgument::None,         kTextConnection,         kExitError},
};

// The same main range with every byte changed, and its checksum.
UpdaterState Inverted(UpdaterState state) {
    uint32_t sum = 0;
    for (ImageBlock& block : state.mainBlocks)
        for (uint16_t i = 0; i < block.length; ++i) {
            block.data[i] ^= 0x5A;
            sum += block.data[i];
        }
    state.mainChecksum = static_cast<uint16_t>(sum);
    return state;
}

bool FlashHolds(const std::vector<unsigned char>& flash, const BlockList& blocks) {
    for (const ImageBlock& block : blocks) {
        const size_t offset = block.address - kFlashBase;
        if (offset + block.length > flash.size()) return false;
        if (!std::equal(block.data.begin(), block.data.begin() + block.length, flash.begin() + offset)) return false;
    }
    return true;
}

struct FileStamp {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, info.st_mtim};
}

// The radio saves its dump (through a rename) just after a session ends; waits for a newer one.
std::vector<unsigned char> NewerDump(const std::string& path, const FileStamp& before) {
    const auto limit = SteadyClock::now() + kDumpWaitLimit;
    while (StampOf(path) == before && SteadyClock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test::ReadBytes(path);
}

class SoakRadio {
public:
    SoakRadio(std::string dump, std::string faultFile) : dump_(std::move(dump)), faultFile_(std::move(faultFile)) {
        Start();
    }
    // A radio that hung up has ended its process, as its fault says; it is started again.
    bool Start() {
        process_ = std::make_unique<test::VirtualRadioProcess>(std::vector<std::string>{
            "--entry-baud", "9600", "--dump", dump_, "--fault-file", faultFile_});
        return process_->ok();
    }
    const std::string& DevicePath() const { return process_->devicePath(); }
    void SetFault(const std::string& fault) { std::ofstream(faultFile_, std::ios::trunc) << fault << '\n'; }

private:
    std::string dump_, faultFile_;
    std::unique_ptr<test::VirtualRadioProcess> process_;
};

struct Tally {
    int writes = 0, plainWrites = 0, byteExact = 0, faults = 0, faultsAsSpecified = 0, falseSuccesses = 0, hangs = 0;
    std::vector<double> plainSeconds;
};

void PrintTable(const Tally& t, unsigned seed) {
    std::vector<double> s = t.plainSeconds;
    std::sort(s.begin(), s.end());
    std::printf("\nsoak summary (seed %u)\n", seed);
    std::printf("  %-26s %d\n", "writes", t.writes);
    std::printf("  %-26s %d of %d\n", "byte-exact", t.byteExact, t.plainWrites);
    std::printf("  %-26s %d of %d\n", "faults met as specified", t.faultsAsSpecified, t.faults);
    std::printf("  %-26s %d\n", "false successes", t.falseSuccesses);
    std::printf("  %-26s %d\n", "hangs", t.hangs);
    if (!s.empty())
        std::printf("  %-26s median %.2f s, min %.2f s, max %.2f s\n", "time per write (no fault)", s[s.size() / 2],
                    s.front(), s.back());
}

}  // namespace
}  // namespace qr5820

int main(int argc, char** argv) {
    using namespace qr5820;
    const int writes = argc > 1 ? std::atoi(argv[1]) : 100;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::random_device{}();
    std::mt19937 random(seed);

    const UpdaterState images[2] = {test::TestFirmware::Full().State(), Inverted(test::TestFirmware::Full().State())};
    const std::string dump = test::TempPath("soak-flash.bin");
    SoakRadio radio(dump, test::TempPath("soak-faults.txt"));
    radio.SetFault("");
    LoaderLink link;  // one link for every write, as a program has
    link.SetPortPath(radio.DevicePath());
    Tally tally;

    for (int n = 1; n <= writes; ++n) {
        const bool faulted = n % kFaultEvery == 0;
        const SoakFault& fault = kFaults[random() % std::size(kFaults)];
        std::string faultText;
        if (faulted) {
            faultText = fault.name;
            if (fault.argument == FaultArgument::MainSector) faultText += "=" + std::to_string(2 + random() % 10);
            // Blocks count from 1: any of the main blocks, the first and the last included.
            if (fault.argument == FaultArgument::BlockNumber)
                faultText += "=" + std::to_string(1 + random() % images[0].mainBlocks.size());
        }
        radio.SetFault(faultText);

        UpdaterState state = images[n % 2];
        state.highSpeedCode = kFastestSpeedCode;
        test::RecordingFrontEnd ui;
        Updater updater(state, link, ui);
        const FileStamp before = StampOf(dump);
        const auto start = SteadyClock::now();
        auto running = std::async(std::launch::async, [&] { return OnWrite(updater); });
        ++tally.writes;
        if (running.wait_for(kHangLimit) != std::future_status::ready) {
            ++tally.hangs;
            std::printf("write %d (%s) did not end within %lld s\n", n, faulted ? faultText.c_str() : "no fault",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kHangLimit).count()));
            PrintTable(tally, seed);
            std::_Exit(1);  // a hung write cannot be joined
        }
        const WriteReport report = running.get();
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        const std::string lastBox = ui.boxes.empty() ? "" : ui.boxes.back().text;
        const bool completed = report.outcome == WriteOutcome::Completed;
        // A write that did not complete may never have begun a session, so no newer dump may come.
        const bool exact = completed && FlashHolds(NewerDump(dump, before), state.mainBlocks);

        if (faulted) {
            ++tally.faults;
            const bool asSpecified = ExitStatusFor(report) == fault.exitStatus && lastBox == fault.lastBox &&
                                     (!completed || exact) && !link.IsOpen();
            tally.faultsAsSpecified += asSpecified;
            tally.falseSuccesses += completed && (fault.exitStatus != kExitCompleted || !exact);
            std::printf("write %3d  fault %-22s %s (exit %d)\n", n, faultText.c_str(),
                        asSpecified ? "as specified" : "NOT AS SPECIFIED", ExitStatusFor(report));
            if (std::string(fault.name) == "hangup-at-block" && radio.Start()) link.SetPortPath(radio.DevicePath());
        } else {
            ++tally.plainWrites;
            tally.plainSeconds.push_back(seconds);
            tally.byteExact += exact;
            tally.falseSuccesses += completed && !exact;
            std::printf("write %3d  %-28s %s, %.2f s\n", n, "", completed ? (exact ? "byte-exact" : "FLASH DIFFERS")
                                                                        : ("FAILED: " + lastBox).c_str(), seconds);
        }
        std::fflush(stdout);
    }
    radio.SetFault("");
    PrintTable(tally, seed);
    return tally.falseSuccesses == 0 && tally.hangs == 0 && tally.byteExact == tally.plainWrites &&
                   tally.faultsAsSpecified == tally.faults
               ? 0
               : 1;
}
