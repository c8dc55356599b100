// qr5820: the command-line front end of the updater.

#include "cli/common/exit_status.h"
#include "cli/common/shared_options.h"
#include "cli/common/usage_errors.h"
#include "cli/doctor/doctor_command.h"
#include "cli/history/history_command.h"
#include "cli/image/image_command.h"
#include "cli/info/info_command.h"
#include "cli/line_check/line_check_command.h"
#include "cli/ports/ports_command.h"
#include "cli/station/station_command.h"
#include "cli/terminal/closed_output.h"
#include "cli/write/write_command.h"
#include "image/firmware_image.h"
#include "image/image_preparation.h"
#include "platform/port_table.h"
#include "resources/embedded_firmware.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace {

// UnknownCommand checks the first argument against this list before CLI11 parses anything. A
// subcommand registered below but missing here would be refused as unknown, so the two must list
// the same names.
constexpr const char* kCommands[] = {"write", "info", "ports", "line-check", "image", "history", "station", "doctor"};

// "qr5820 0.1.0" and the versions of the firmware this program writes.
std::string ProgramVersionText(qr5820::FirmwareImage& image) {
    // The program's own version comes first; the embedded firmware's main and boot versions follow
    // only when that image inspects as valid.
    std::string text = std::string("qr5820 ") + QR5820_VERSION;
    qr5820::PreparedImage prepared;
    // The embedded firmware is inspected through the same image object the commands use, and the
    // result fills prepared.
    if (qr5820::InspectImage(image, qr5820::ImageSource{qr5820::EmbeddedFirmware(), {}, false}, prepared))
        text += "\nEmbedded firmware: main " + qr5820::VersionText(prepared.mainVersion) + ", boot " +
                qr5820::VersionText(prepared.bootVersion);
    else
        text += "\nEmbedded firmware: not valid for this model";
    return text;
}

// CLI11 calls a stray word an unexpected argument; a person typed a command name that does not exist.
bool UnknownCommand(int argc, char** argv) {
    // With no argument, or with an option first (such as --help), CLI11 gives its own message.
    if (argc < 2 || argv[1][0] == '-') return false;
    for (const char* command : kCommands)
        if (std::string(argv[1]) == command) return false;
    std::fprintf(stderr,
                 "qr5820: unknown command '%s' (commands: write, info, ports, line-check, image, history, station, "
                 "doctor; see qr5820 --help)\n",
                 argv[1]);
    // The caller returns the usage status at once, so CLI11 never prints its own "unexpected
    // argument" message for this case.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Line-buffered even into a file or pipe, so a log shows the lines in the order they happened.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // This is set up before anything can be written to the output.
    qr5820::SurviveClosedOutput();
    if (UnknownCommand(argc, argv)) return qr5820::kExitUsage;

    // The one image and the one port table of this process; every command that needs them gets them by reference.
    qr5820::FirmwareImage image;
    // Commands that touch a port get this table by reference, so they share one list of ports.
    qr5820::PortTable ports;
    CLI::App app{"Firmware updater for the QR-5820 two-way radio", "qr5820"};
    // The lambda runs only when --version is given, so the embedded image is inspected only then.
    app.set_version_flag("--version", [&image] { return ProgramVersionText(image); });
    // Exactly one subcommand is required; none, or more than one, ends in a parse error with
    // status 2.
    app.require_subcommand(1);
    qr5820::UseOwnUsageErrors(app);

    qr5820::ImageCommandOptions imageOptions;
    CLI::App* imageCommand = qr5820::AddImageCommand(app, imageOptions);
    qr5820::PortsCommandOptions portsOptions;
    CLI::App* portsCommand = qr5820::AddPortsCommand(app, portsOptions);
    qr5820::LineCheckOptions lineCheckOptions;
    CLI::App* lineCheckCommand = qr5820::AddLineCheckCommand(app, lineCheckOptions, ports);
    qr5820::InfoCommandOptions infoOptions;
    infoOptions.history.programVersion = QR5820_VERSION;
    CLI::App* infoCommand = qr5820::AddInfoCommand(app, infoOptions, ports);
    qr5820::WriteCommandOptions writeOptions;
    writeOptions.history.programVersion = QR5820_VERSION;
    CLI::App* writeCommand = qr5820::AddWriteCommand(app, writeOptions, ports);
    qr5820::HistoryCommandOptions historyOptions;
    const qr5820::HistoryCommand historyCommand = qr5820::AddHistoryCommand(app, historyOptions);
    qr5820::StationCommandOptions stationOptions;
    stationOptions.history.programVersion = QR5820_VERSION;
    CLI::App* stationCommand = qr5820::AddStationCommand(app, stationOptions, ports);
    CLI::App* doctorCommand = qr5820::AddDoctorCommand(app);
    // Every help ends where the whole story is.
    const std::string guide = "The user's guide: " + qr5820::UserGuidePath();
    app.footer(guide);
    // Each command's own footer, when it has one, keeps its text with the guide line added below
    // it. The history command contributes both its show and sync parts.
    for (CLI::App* command : {imageCommand, portsCommand, lineCheckCommand, infoCommand, writeCommand,
                              historyCommand.show, historyCommand.sync, stationCommand, doctorCommand})
        command->footer(command->get_footer().empty() ? guide : command->get_footer() + "\n" + guide);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0; every bad command line gives 2.
        return app.exit(e) == 0 ? 0 : qr5820::kExitUsage;
    }

    // Only one command can be parsed, so at most one of these runs and its status becomes the
    // process's exit status.
    if (imageCommand->parsed())
        return qr5820::RunImageCommand(image, qr5820::EmbeddedFirmware(), imageOptions, std::cout, std::cerr);
    if (portsCommand->parsed()) return qr5820::RunPortsCommand(portsOptions, ports);
    if (lineCheckCommand->parsed()) return qr5820::RunLineCheckCommand(lineCheckOptions, ports);
    if (infoCommand->parsed()) return qr5820::RunInfoCommand(image, qr5820::EmbeddedFirmware(), infoOptions, ports);
    if (writeCommand->parsed()) return qr5820::RunWriteCommand(image, qr5820::EmbeddedFirmware(), writeOptions, ports);
    if (historyCommand.sync->parsed()) return qr5820::RunHistorySync(historyOptions);
    if (historyCommand.show->parsed()) return qr5820::RunHistoryCommand(historyOptions);
    if (stationCommand->parsed())
        return qr5820::RunStationCommand(image, qr5820::EmbeddedFirmware(), stationOptions, ports);
    if (doctorCommand->parsed()) return qr5820::RunDoctorCommand();
    // If no command reports being parsed, the process ends with the usage status.
    return qr5820::kExitUsage;
}
