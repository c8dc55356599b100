/*
 * Registers a single-port `write` subcommand and runs it on the calling thread through a
 * TerminalFrontEnd. RunWriteCommand fills an UpdaterState, loads the embedded firmware into it,
 * and applies the speed codes and any S-record file through the Updater. It then prints the title
 * and checksum, points the LoaderLink at the port and hands over to OnWrite, whose report becomes
 * the exit status.
 */
#include "cli/write_command.h"

#include "cli/exit_status.h"
#include "cli/terminal_front_end.h"
#include "platform/port_table.h"
#include "protocol/loader_link.h"
#include "update/image_state.h"
#include "update/messages.h"
#include "update/special_settings.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <unistd.h>

namespace qr5820 {
namespace {

constexpr const char* kBootCheckNotice =
    "Boot version check enabled, Boot Program will be updated if necessary.";

// Digits only; the empty string does not count as a number.
bool IsPortNumber(const std::string& port) {
    return !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
}

// A device path, or a port number the port table can hold.
std::string CheckPort(const std::string& port) {
    // Anything that is not all digits is taken as a device path, accepted unless empty.
    if (!IsPortNumber(port)) return port.empty() ? "a port is a device path or a number" : std::string();
    // The length test comes first, so std::stoi only ever sees up to three digits; "0" passes it
    // and is refused by the lower bound.
    if (port.size() > 3 || std::stoi(port) < 1 || std::stoi(port) > kHighestPortNumber)
        return "port numbers run from 1 to " + std::to_string(kHighestPortNumber);
    return {};
}

QuestionPolicy PolicyFor(const WriteCommandOptions& options) {
    if (options.yes) return QuestionPolicy::AnswerOk;
    return isatty(STDIN_FILENO) ? QuestionPolicy::Ask : QuestionPolicy::AnswerCancel;
}

}  // namespace

CLI::App* AddWriteCommand(CLI::App& app, WriteCommandOptions& options) {
    CLI::App* write = app.add_subcommand("write", "Write the firmware into the radio on a port");
    write->add_option("--port", options.port, "Device path (e.g. /dev/ttyUSB0) or port number (see `qr5820 ports`)")
        ->required()
        ->check(CLI::Validator(CheckPort, "PORT"));
    write->add_option("--speed", options.speed, "Transfer speed: high or normal (default high)")
        ->check(CLI::IsMember({"high", "normal"}, CLI::ignore_case));
    write->add_flag("--boot", options.boot, "Check the radio's boot version and rewrite the boot program if it differs");
    write->add_option("--file", options.file, "S-record file to write in place of the embedded firmware")
        ->check(CLI::ExistingFile);
    write->add_option("--normal-code", options.normalCode, "Speed code behind \"Normal\" (1-7, default 4 = 115200)")
        ->check(CLI::Range(0, 255));
    write->add_option("--high-code", options.highCode, "Speed code behind \"High\" (1-7, default 5 = 230400)")
        ->check(CLI::Range(0, 255));
    write->add_flag("-y,--yes", options.yes, "Answer OK to every question (without it and without a terminal: Cancel)");
    write->footer(
        "Exit status: 0 after \"Writing completed.\", 1 after an error message, 2 for bad usage, "
        "3 when a question was answered Cancel.");
    return write;
}

int RunWriteCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const WriteCommandOptions& options) {
    // The last argument records whether stderr is a terminal.
    TerminalFrontEnd ui(PolicyFor(options), stdin, stdout, stderr, isatty(STDERR_FILENO) != 0);
    UpdaterState state;
    state.bootCheck = options.boot ? 1 : 0;
    state.speedChoice = options.speed == "normal" ? kSpeedChoiceNormal : kSpeedChoiceHigh;
    LoaderLink link;
    Updater updater(state, link, ui);

    if (state.bootCheck) ui.ShowMessageBox(kBootCheckNotice, kTitleUpdater, BoxIcon::Information, BoxButtons::Ok);

    PreparedImage prepared;
    // A failed load shows the error box and then the reason on stderr, and the run stops before a
    // port is set.
    if (!LoadImageIntoState(state, image, ImageSource{embeddedFirmware, {}, false}, prepared)) {
        ui.ShowMessageBox(kTextInvalidFirmware, kTitleError, BoxIcon::Error, BoxButtons::Ok);
        std::fprintf(stderr, "%s\n", ImageErrorText(prepared.error, "embedded firmware").c_str());
        return kExitError;
    }
    // The third field is 1 when a file was given and 0 otherwise.
    const SpecialSettings chosen{options.normalCode, options.highCode, options.file.empty() ? 0 : 1, options.file};
    const SpecialSettingsResult applied = ApplySpecialSettings(updater, image, chosen);
    if (!applied.valid) {
        std::fprintf(stderr, "%s\n", ImageErrorText(applied.error, options.file).c_str());
        return kExitError;
    }
    std::printf("%s\nChecksum: %s\n", WindowTitle(state, true).c_str(), ChecksumText(state.mainChecksum).c_str());

    // A digits-only argument is used as a port number, anything else as a device path.
    if (IsPortNumber(options.port)) link.SetPortNumber(std::stoi(options.port));
    else link.SetPortPath(options.port);
    // The loader search at the trial speeds shows nothing else for up to about 20 s.
    std::fprintf(stderr, "Writing through %s; finding the radio's loader can take up to 20 s.\n",
                 link.DevicePath().empty() ? options.port.c_str() : link.DevicePath().c_str());
    return ExitStatusFor(OnWrite(updater));
}

}  // namespace qr5820
