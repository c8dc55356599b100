/*
 * Checks that ReadMainVersion and ReadBootVersion take the version from their own signature block
 * only when the block begins with all of kModelSignature. They return 0 and the version, or 1 and
 * kUnreadVersion. Each reader is run against each way of spoiling a good block, with the other
 * reader's block written too, so reading the wrong block would show. VersionText is checked for
 * where it ends the text.
 */
#include "image/signature.h"

#include <gtest/gtest.h>

#include <functional>

namespace qr5820 {
namespace {

constexpr Version kVersion = {'V', '2', '.', '1', '0', '.', '0', '3'};

// Writes the signature at the block start and the version at kVersionOffsetInBlock. The bytes
// between keep what the image held.
void WriteBlock(FirmwareImage& image, uint32_t blockOffset, const Version& version) {
    for (uint32_t i = 0; i < kModelSignature.size(); ++i) image.At(blockOffset + i) = static_cast<uint8_t>(kModelSignature[i]);
    for (uint32_t i = 0; i < version.size(); ++i) image.At(blockOffset + kVersionOffsetInBlock + i) = version[i];
}

struct SignatureCase {
    const char* name;
    std::function<void(FirmwareImage&, uint32_t blockOffset)> change;  // applied after a good block is written
    bool matches;
};

std::ostream& operator<<(std::ostream& os, const SignatureCase& c) { return os << c.name; }

// UnexaminedBytesVary rewrites bytes 32 to 47 and 56 to 63 of the block and must still match, so
// the readers may not depend on those bytes. BlockMissing blanks 64 bytes to 0xFF.
const SignatureCase kSignatureCases[] = {
    {"Intact",                 [](FirmwareImage&, uint32_t) {},                                   true},
    {"UnexaminedBytesVary",    [](FirmwareImage& im, uint32_t b) {
                                   for (uint32_t i = 32; i < 48; ++i) im.At(b + i) = 0x00;
                                   for (uint32_t i = 56; i < 64; ++i) im.At(b + i) = 0xA5;
                               },                                                                 true},
    {"FirstCharacterDiffers",  [](FirmwareImage& im, uint32_t b) { im.At(b) = 'z'; },             false},
    {"MiddleCharacterDiffers", [](FirmwareImage& im, uint32_t b) { im.At(b + 15) ^= 0x20; },      false},
    {"LastCharacterDiffers",   [](FirmwareImage& im, uint32_t b) { im.At(b + 31) = 'b'; },        false},
    {"BlockMissing",           [](FirmwareImage& im, uint32_t b) {
                                   for (uint32_t i = 0; i < 64; ++i) im.At(b + i) = 0xFF;
                               },                                                                 false},
};

struct VersionReader {
    const char* name;
    uint32_t blockOffset;
    uint32_t otherBlockOffset;
    int (*read)(const FirmwareImage&, Version&);
};

std::ostream& operator<<(std::ostream& os, const VersionReader& r) { return os << r.name; }

class ReadVersion : public ::testing::TestWithParam<std::tuple<VersionReader, SignatureCase>> {};

TEST_P(ReadVersion, NeedsTheWholeModelSignature) {
    const auto& [reader, c] = GetParam();
    FirmwareImage image;
    image.Fill(0xFF);
    WriteBlock(image, reader.blockOffset, kVersion);
    WriteBlock(image, reader.otherBlockOffset, {'O', 'T', 'H', 'E', 'R', 0, 0, 0});
    c.change(image, reader.blockOffset);

    // Starting from zeros shows that a failed read writes kUnreadVersion rather than leaving the
    // version alone.
    Version version = {};
    const int result = reader.read(image, version);

    EXPECT_EQ(result, c.matches ? 0 : 1);
    EXPECT_EQ(version, c.matches ? kVersion : kUnreadVersion);
}

const VersionReader kReaders[] = {
    {"Main", kMainSignatureOffset, kBootSignatureOffset, &ReadMainVersion},
    {"Boot", kBootSignatureOffset, kMainSignatureOffset, &ReadBootVersion},
};

// Two readers times six cases give twelve tests, named like Main_Intact.
INSTANTIATE_TEST_SUITE_P(Cases, ReadVersion,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kSignatureCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A zero byte ends the text, even in the first place. With no zero all eight bytes are used, which
// for kUnreadVersion is eight 0xFF characters.
TEST(VersionText, StopsAtTheFirstZeroByteOrAfterEight) {
    const struct {
        Version version;
        std::string text;
    } cases[] = {
        {{'V', '1', '.', '0', '0', '.', '0', '0'}, "V1.00.00"},
        {{'B', '1', '.', '2', 0, 'x', 'y', 'z'}, "B1.2"},
        {{0, 'V', '1', 0, 0, 0, 0, 0}, ""},
        {kUnreadVersion, std::string(8, '\xFF')},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionText(c.version), c.text);
}

}  // namespace
}  // namespace qr5820
