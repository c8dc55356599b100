// qr5820-firmware-tool: makes the firmware text that the build embeds.
//   sample SREC BIN    writes the sample firmware as S-record text (SREC) and scrambled (BIN)
//   scramble SREC BIN  checks a release S-record file and writes it scrambled (BIN)

#include "image/firmware_image.h"
#include "image/image_loader.h"
#include "image/image_preparation.h"
#include "sample_firmware.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void WriteScrambled(const std::string& path, std::vector<uint8_t> text) {
    ImageLoader::Descramble(text);  // its own inverse
    WriteFile(path, text);
}

void MakeSample(const std::string& srecPath, const std::string& binPath) {
    FirmwareImage image;
    FillSampleImage(image, kSampleFirmwareSeed);
    const std::string text = SampleFirmwareText(image);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    WriteFile(srecPath, bytes);
    WriteScrambled(binPath, bytes);
}

// A release file that the updater would refuse must not be built into it.
void ScrambleRelease(const std::string& srecPath, const std::string& binPath) {
    FirmwareImage image;
    PreparedImage prepared;
    if (!PrepareImage(image, ImageSource{{}, srecPath, true}, prepared)) {
        throw std::runtime_error(ImageErrorText(prepared.error, srecPath));
    }
    WriteScrambled(binPath, ReadFile(srecPath));
}

}  // namespace
}  // namespace qr5820

int main(int argc, char** argv) {
    CLI::App app{"Makes the firmware text that the qr5820 programs embed."};
    app.require_subcommand(1);
    std::string srecPath, binPath;

    CLI::App* sample = app.add_subcommand("sample", "Write the sample firmware as S-records and scrambled");
    sample->add_option("SREC", srecPath, "S-record text to write")->required();
    sample->add_option("BIN", binPath, "scrambled text to write")->required();

    CLI::App* scramble = app.add_subcommand("scramble", "Check an S-record file and write it scrambled");
    scramble->add_option("SREC", srecPath, "S-record file to read")->required();
    scramble->add_option("BIN", binPath, "scrambled text to write")->required();

    CLI11_PARSE(app, argc, argv);
    try {
        if (sample->parsed()) qr5820::MakeSample(srecPath, binPath);
        if (scramble->parsed()) qr5820::ScrambleRelease(srecPath, binPath);
    } catch (const std::exception& error) {
        std::cerr << "qr5820-firmware-tool: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
