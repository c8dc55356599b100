/*
 * Tests the generated sample firmware. FillSampleImage fills an image from a seed, and
 * SampleFirmwareText turns that image into S-record text. The tests load the text back through
 * PrepareImage and compare the result with the generated image. The fixture rebuilds the image and
 * its text from kSampleFirmwareSeed before each test, so every test starts from the same pair.
 */
#include "sample_firmware.h"

#include "image/image_loader.h"
#include "image/image_preparation.h"
#include "image/image_range.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qr5820 {
namespace {

// Runs the plain text through ImageLoader::Descramble, giving the bytes in the form the round-trip
// test hands to PrepareImage with its last flag false.
std::vector<uint8_t> Scrambled(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ImageLoader::Descramble(bytes);
    return bytes;
}

class SampleFirmware : public ::testing::Test {
protected:
    void SetUp() override {
        FillSampleImage(generated_, kSampleFirmwareSeed);
        text_ = SampleFirmwareText(generated_);
    }

    FirmwareImage generated_;
    std::string text_;
};

TEST_F(SampleFirmware, SameSeedSameTextOtherSeedOtherText) {
    FirmwareImage again;
    FillSampleImage(again, kSampleFirmwareSeed);
    EXPECT_EQ(SampleFirmwareText(again), text_);
    // `again` is refilled from a neighbouring seed, so this shows that the seed, and not anything
    // left in the image, decides the text.
    FillSampleImage(again, kSampleFirmwareSeed + 1);
    EXPECT_NE(SampleFirmwareText(again), text_);
}

TEST_F(SampleFirmware, TextLoadsBackIntoTheSameImageAndIsValid) {
    const std::vector<uint8_t> scrambled = Scrambled(text_);
    FirmwareImage loaded;
    PreparedImage prepared;
    // The error text is printed only on failure, under the name "sample", so a broken generator
    // shows why the load was refused.
    ASSERT_TRUE(PrepareImage(loaded, ImageSource{scrambled, "", false}, prepared))
        << ImageErrorText(prepared.error, "sample");

    EXPECT_EQ(VersionText(prepared.mainVersion), kSampleMainVersion);
    EXPECT_EQ(VersionText(prepared.bootVersion), kSampleBootVersion);
    // Every offset of the image is compared, blank and random alike. The message gives the flash
    // address, which is the offset plus kFlashBase.
    for (uint32_t offset = 0; offset < FirmwareImage::kSize; ++offset) {
        ASSERT_EQ(loaded.At(offset), generated_.At(offset)) << "flash 0x" << std::hex << kFlashBase + offset;
    }
    // Only the two ranges are random; outside them the image stays blank.
    EXPECT_EQ(loaded.At(kBootRangeFirst - kFlashBase - 1), 0xFF);
    // One byte before the boot range and one after the main range are checked. Both must still
    // hold 0xFF, the blank value.
    EXPECT_EQ(loaded.At(kMainRangeLast - kFlashBase + 1), 0xFF);
}

TEST_F(SampleFirmware, RecordsHold32BytesAndEndInCrLf) {
    std::istringstream lines(text_);
    std::string line;
    size_t dataRecords = 0;
    size_t shortRecords = 0;
    // The split is on '\n' alone, so each line keeps its '\r', which the next assertion requires.
    while (std::getline(lines, line, '\n')) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << line;
        if (line.starts_with("S3")) {
            ++dataRecords;
            // A full record is "S3", 2 count digits, 8 address digits, 64 data digits, 2 checksum
            // digits and CR, which is 79 characters. (79 − 1 − 2) / 2 = 38 bytes, and 38 − 6
            // (count 1, address 4, checksum 1) = 32.
            const size_t dataBytes = (line.size() - 1 - 2) / 2 - 6;  // less CR, "S3", count, address, checksum
            if (dataBytes != kSampleBytesPerRecord) ++shortRecords;
        }
    }
    EXPECT_TRUE(text_.starts_with("S0"));
    EXPECT_TRUE(text_.ends_with("\r\n"));
    // The main range is 16 bytes longer than a multiple of 32: one short record.
    EXPECT_EQ(shortRecords, 1u);
    // The boot range divides exactly into 32-byte records. The main range is rounded up by adding
    // 31 before dividing, which counts its short tail record.
    EXPECT_EQ(dataRecords, (kBootRangeLast - kBootRangeFirst + 1) / 32 + (kMainRangeLast - kMainRangeFirst + 1 + 31) / 32);
}

}  // namespace
}  // namespace qr5820
