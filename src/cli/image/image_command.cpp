/*
 * Checks the embedded firmware, or an S-record file named on the command line, against this model
 * and prints what it finds. AddImageCommand registers the `image` subcommand and binds its
 * optional FILE into the options. RunImageCommand passes those options to InspectImage. On success
 * it prints the prepared versions, checksums and block counts. On failure it sorts the fault into
 * an unreadable file or an image that is not valid for the model.
 */
#include "cli/image/image_command.h"

#include "image/image_preparation.h"
#include "image/image_range.h"
#include "update/image_state.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace qr5820 {
namespace {

constexpr const char* kNotValidMessage = "The firmware file selected is not valid for this model.";
constexpr const char* kEmbeddedName = "embedded firmware";

void PrintPrepared(const PreparedImage& prepared, std::ostream& out) {
    out << "Valid for this model: yes\n"
        << "Main version: " << VersionText(prepared.mainVersion) << '\n'
        << "Boot version: " << VersionText(prepared.bootVersion) << '\n'
        << "Main checksum: " << ChecksumText(prepared.mainChecksum) << '\n'
        << "Boot checksum: " << ChecksumText(prepared.bootChecksum) << '\n'
        << "Main blocks: " << RangeBlockCount(kMainRangeFirst, kMainRangeLast) << '\n'
        << "Boot blocks: " << RangeBlockCount(kBootRangeFirst, kBootRangeLast) << '\n';
}

}  // namespace

CLI::App* AddImageCommand(CLI::App& app, ImageCommandOptions& options) {
    CLI::App* command = app.add_subcommand(
        "image", "Check the embedded firmware, or an S-record FILE, and show its versions and checksums");
    command->add_option("FILE", options.file, "S-record file to check instead of the embedded firmware");
    return command;
}

int RunImageCommand(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware,
                    const ImageCommandOptions& options, std::ostream& out, std::ostream& err) {
    const bool useFile = !options.file.empty();
    // The name used in every message: the path as given, or the fixed phrase for the embedded
    // image.
    const std::string sourceName = useFile ? options.file : kEmbeddedName;

    PreparedImage prepared;
    // Showing a firmware needs no transfer blocks.
    if (InspectImage(image, ImageSource{embeddedFirmware, options.file, useFile}, prepared)) {
        out << "Firmware: " << sourceName << '\n';
        PrintPrepared(prepared, out);
        return 0;
    }
    // A file that cannot be read says nothing about the model; name the file and the reason.
    if (prepared.error.fault == ImageFault::kCannotReadFile) {
        err << "qr5820 image: " << ImageErrorText(prepared.error, sourceName) << '\n';
        return 1;
    }
    // Any other fault means the image was read but rejected. Out still names the source and says
    // no, while err carries the general message followed by the specific reason. Both paths exit
    // with 1.
    out << "Firmware: " << sourceName << '\n' << "Valid for this model: no\n";
    err << kNotValidMessage << '\n' << ImageErrorText(prepared.error, sourceName) << '\n';
    return 1;
}

}  // namespace qr5820
