/*
 * Builds the sample firmware image from a seed and writes it out as S-record text. FillSampleImage
 * erases the image to 0xFF and fills the boot range and then the main range from one mt19937
 * stream, so the order of those calls fixes the bytes. It then writes the model and version blocks
 * over the random data. SampleFirmwareText writes a header record, S3 records for both ranges, and
 * an S7 end record.
 */
#include "sample_firmware.h"

#include "image/image_range.h"
#include "image/signature.h"
#include "srecord_writer.h"

#include <algorithm>
#include <random>
#include <vector>

namespace qr5820 {
namespace {

constexpr std::string_view kHeader = "qr5820 sample firmware";

// mt19937's output is fixed by the standard, unlike the library's distributions, so the bytes
// are the same with every compiler.
void FillRandom(FirmwareImage& image, uint32_t first, uint32_t last, std::mt19937& random) {
    for (uint32_t address = first; address <= last; ++address) {
        // Each byte is the top 8 bits of one 32-bit output, stored at the address's offset from
        // kFlashBase.
        image.At(address - kFlashBase) = static_cast<uint8_t>(random() >> 24);
    }
}

// The model signature goes at the start of the block and the version at kVersionOffsetInBlock
// within it, overwriting the random bytes already there.
void WriteSignatureBlock(FirmwareImage& image, uint32_t blockOffset, std::string_view version) {
    for (size_t i = 0; i < kModelSignature.size(); ++i) {
        image.At(static_cast<uint32_t>(blockOffset + i)) = static_cast<uint8_t>(kModelSignature[i]);
    }
    for (size_t i = 0; i < version.size(); ++i) {
        image.At(static_cast<uint32_t>(blockOffset + kVersionOffsetInBlock + i)) = static_cast<uint8_t>(version[i]);
    }
}

void AppendRegion(std::string& text, const FirmwareImage& image, uint32_t first, uint32_t last) {
    std::vector<uint8_t> data;
    // Each record carries up to kSampleBytesPerRecord bytes, and the last one takes only what is
    // left up to last.
    for (uint32_t address = first; address <= last; address += kSampleBytesPerRecord) {
        const uint32_t count = std::min<uint32_t>(kSampleBytesPerRecord, last - address + 1);
        data.resize(count);
        for (uint32_t i = 0; i < count; ++i) data[i] = image.At(address - kFlashBase + i);
        AppendSRecord(text, '3', address, data);
    }
}

}  // namespace

void FillSampleImage(FirmwareImage& image, uint32_t seed) {
    std::mt19937 random(seed);
    image.Fill(0xFF);
    FillRandom(image, kBootRangeFirst, kBootRangeLast, random);
    FillRandom(image, kMainRangeFirst, kMainRangeLast, random);
    WriteSignatureBlock(image, kBootSignatureOffset, kSampleBootVersion);
    WriteSignatureBlock(image, kMainSignatureOffset, kSampleMainVersion);
}

std::string SampleFirmwareText(const FirmwareImage& image) {
    std::string text;
    const std::vector<uint8_t> header(kHeader.begin(), kHeader.end());
    // An S0 record at address 0 that carries the header text.
    AppendSRecord(text, '0', 0, header);
    AppendRegion(text, image, kBootRangeFirst, kBootRangeLast);
    AppendRegion(text, image, kMainRangeFirst, kMainRangeLast);
    // An S7 record with no data that names kMainRangeFirst.
    AppendSRecord(text, '7', kMainRangeFirst, {});
    return text;
}

}  // namespace qr5820
