// qr5820: the command-line front end of the updater.

#include "cli/exit_status.h"
#include "cli/image_command.h"
#include "cli/ports_command.h"
#include "cli/write_command.h"
#include "image/firmware_image.h"
#include "resources/embedded_firmware.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Firmware updater for the QR-5820 two-way radio", "qr5820"};
    app.set_version_flag("--version", std::string("qr5820 ") + QR5820_VERSION);
    app.require_subcommand(1);

    qr5820::ImageCommandOptions imageOptions;
    CLI::App* imageCommand = qr5820::AddImageCommand(app, imageOptions);
    CLI::App* portsCommand = qr5820::AddPortsCommand(app);
    qr5820::WriteCommandOptions writeOptions;
    CLI::App* writeCommand = qr5820::AddWriteCommand(app, writeOptions);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0; every bad command line gives 2.
        return app.exit(e) == 0 ? 0 : qr5820::kExitUsage;
    }

    // The one image of this process; every command that needs it gets it by reference.
    qr5820::FirmwareImage image;
    if (imageCommand->parsed())
        return qr5820::RunImageCommand(image, qr5820::EmbeddedFirmware(), imageOptions, std::cout, std::cerr);
    if (portsCommand->parsed()) return qr5820::RunPortsCommand();
    if (writeCommand->parsed()) return qr5820::RunWriteCommand(image, qr5820::EmbeddedFirmware(), writeOptions);
    return qr5820::kExitUsage;
}
