/*
 * Implements the checks and exchanges run before any flash is touched. Each step takes the updater
 * and a result code and returns false to fail, with the code set either here or by the protocol
 * call it makes. The loader search runs on a worker with a stop check. The identity it reads into
 * the state is then compared with the expected model record. The firmware type and version steps
 * read the radio's firmware information and ask the person to confirm through OK/Cancel boxes
 * before the speed is chosen.
 */
#include "update/prewrite_steps.h"

#include "protocol/flash_exchanges.h"
#include "protocol/primitives.h"
#include "update/messages.h"
#include "update/updater.h"
#include "update/worker.h"

#include <algorithm>
#include <cstdio>

namespace qr5820 {
namespace {

// Firmware type letter and its text, one row per type.
struct FirmwareType {
    uint8_t letter;
    const char* text;
};
// Looked up by letter; a byte not listed yields null.
constexpr FirmwareType kFirmwareTypes[] = {
    {'N', "NXDN"},
    {'D', "DMR"},
    {'V', "COMMON"},
};

std::string Format(const char* pattern, const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) {
    // The first call only measures. The second writes into the string, whose buffer has room for
    // the terminator beyond size(). pattern must take exactly four %s.
    const int size = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    std::string out(static_cast<size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return out;
}

// Asks an OK/Cancel question; on Cancel shows the cancel notice under the same title.
bool Confirm(Updater& updater, ResultCode& code, const std::string& text, const char* title) {
    // Any answer but Ok counts as a cancel.
    if (updater.ui.ShowMessageBox(text, title, BoxIcon::Warning, BoxButtons::OkCancel) == BoxAnswer::Ok)
        return true;
    updater.ui.ShowMessageBox(kTextCanceled, title, BoxIcon::Warning, BoxButtons::Ok);
    code = ResultCanceled;
    return false;
}

}  // namespace

const char* FirmwareTypeText(uint8_t typeLetter) {
    for (const auto& row : kFirmwareTypes)
        if (row.letter == typeLetter) return row.text;
    return nullptr;
}

bool StepOpenPort(Updater& updater, ResultCode& code) { return LinkOpen(updater.link, &code) == 1; }

void EnterLoaderWorker(WorkerTask& task) {
    // Runs on the worker thread; success is stored as 1 or 0 before FinishWorker is called.
    task.success = EnterLoader(task.updater->link, nullptr) ? 1 : 0;
    FinishWorker(task);
}

bool StepEnterLoader(Updater& updater, ResultCode& code) {
    WorkerTask task;
    // The search takes up to about 20 s; a stop request ends it between two tries.
    updater.link.SetStopCheck([&updater] { return updater.StopRequested(); });
    RunWorker(updater, EnterLoaderWorker, task);
    updater.link.SetStopCheck({});
    if (task.success == 0) {
        // A search that fails while a stop is asked for is reported as a cancel, not as no loader
        // found.
        code = updater.StopRequested() ? ResultCanceled : ResultLoaderNotFound;
        return false;
    }
    // Records that the loader answered, so the loader can be told to end afterwards.
    updater.loaderConnected = true;
    return true;
}

bool StepReadIdentity(Updater& updater, ResultCode& code) {
    return ReadIdentity(updater.link, updater.state.radioIdentity.data(), &code) == 1;
}

bool StepCheckModel(Updater& updater, ResultCode& code) {
    // Compares the first 16 bytes of the identity that the identity step read into the state.
    if (std::equal(kExpectedModelRecord.begin(), kExpectedModelRecord.end(), updater.state.radioIdentity.begin()))
        return true;
    code = ResultWrongModel;
    return false;
}

bool StepReadBootVersion(Updater& updater, ResultCode& code) {
    BootVersionAnswer answer;
    if (!ReadBootVersion(updater.link, answer, code)) return false;
    // An unanswered command is tolerated: the boot version then counts as different.
    const auto& image = updater.state.bootVersion;
    // Only as many bytes as the image's boot version holds are compared.
    updater.state.bootVersionMatches = std::equal(image.begin(), image.end(), answer.begin()) ? 1 : 0;
    return true;
}

bool StepConfirmFirmwareType(Updater& updater, ResultCode& code) {
    const uint8_t programLetter = updater.state.mainVersion[0];
    const char* programKnown = FirmwareTypeText(programLetter);
    // A letter with no type text is shown as itself, and a zero byte as an empty text.
    const std::string programType =
        programKnown ? programKnown : (programLetter == 0 ? std::string() : std::string(1, static_cast<char>(programLetter)));

    std::array<uint8_t, kFirmwareInfoSize> info;
    // Prefilled with 0xFF, so an unanswered read names no type and the step passes without asking.
    info.fill(0xFF);
    (void)ReadFirmwareInfo(updater.link, info.data(), &code);  // tolerated; the version step asks again

    const char* radioType = FirmwareTypeText(info[0]);
    // Asks only when the radio names a known type that differs; for example, radio 'N' and image
    // 'D' ask "NXDN -> DMR".
    if (!radioType || programType == radioType) return true;
    const std::string text = Format(" %s\n%s -> %s\n%s ", "Please confirm the firmware type change: ", radioType,
                                    programType, "Do you want to continue?");
    return Confirm(updater, code, text, kTitleFirmwareTypeChange);
}

bool StepConfirmVersion(Updater& updater, ResultCode& code) {
    std::array<uint8_t, kFirmwareInfoSize> info;
    info.fill(0xFF);
    if (!ReadFirmwareInfo(updater.link, info.data(), &code)) return false;

    const std::string newVersion = VersionText(updater.state.mainVersion);
    Version radioVersion;
    std::copy_n(info.begin(), radioVersion.size(), radioVersion.begin());
    // The radio's version is its first Version-size bytes; a first byte of 0xFF is shown as "No
    // Data" instead.
    const std::string text =
        info[0] == 0xFF
            ? Format("%s\n%s -> Ver. %s\n%s", " Please confirm the version change: ", "No Data", newVersion,
                     "Do you want to continue?")
            : Format("%s\n Ver. %s -> Ver. %s\n%s", " Please confirm the version change: ", VersionText(radioVersion),
                     newVersion, "Do you want to continue?");
    // Asked on every run, also when both versions are equal.
    return Confirm(updater, code, text, kTitleVersionChange);
}

bool StepSetSpeed(Updater& updater, ResultCode&) {
    UpdaterState& state = updater.state;
    // Cleared first, so only a change confirmed in this run sets it.
    state.fastBootTransfer = 0;
    // Only the low byte of the chosen code is passed on.
    const uint8_t speedCode = static_cast<uint8_t>(
        (state.speedChoice == kSpeedChoiceHigh ? state.highSpeedCode : state.normalSpeedCode) & 0xFF);
    // Missing confirmations at the new speed are no failure; they only keep the boot transfer slow.
    const SpeedChangeOutcome outcome = ChangeSpeed(updater.link, speedCode);
    if (outcome == SpeedChangeOutcome::Confirmed) state.fastBootTransfer = 1;
    // Only Failed ends the write; the other outcomes succeed with the slow boot transfer. The code
    // is not set here.
    return outcome != SpeedChangeOutcome::Failed;
}

}  // namespace qr5820
