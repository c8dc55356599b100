/*
 * Tests PrepareImage and InspectImage on S3 text holding a main and a boot signature block.
 * Prepare scrambles the text and runs PrepareImage into out_. On success, out_ holds both
 * versions, 16-bit checksums over the main and boot ranges, and the blocks to write; on any
 * failure it is emptied and carries the fault. InspectImage must give the same versions and
 * checksums with empty block lists, and a second preparation must start again from a blank image.
 */
#include "image/image_preparation.h"

#include "image/image_loader.h"
#include "image/image_range.h"
#include "print_image_fault.h"
#include "srecord_text.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qr5820 {
namespace {

using test::Lines;
using test::S3;
using test::kEnd;

constexpr Version kMain = {'V', '3', '.', '0', '1', '.', '0', '0'};
constexpr Version kBoot = {'B', '2', '.', '0', '0', 0, 0, 0};

// Fills the block with 0x11, then puts the model signature at its start and the version at
// kVersionOffsetInBlock.
std::vector<uint8_t> SignatureBlock(const Version& version) {
    std::vector<uint8_t> block(kSignatureBlockSize, 0x11);
    std::copy(kModelSignature.begin(), kModelSignature.end(), block.begin());
    std::copy(version.begin(), version.end(), block.begin() + kVersionOffsetInBlock);
    return block;
}

const std::vector<uint8_t> kMainBlock = SignatureBlock(kMain);
const std::vector<uint8_t> kBootBlock = SignatureBlock(kBoot);
const std::string kMainRecord = S3(kFlashBase + kMainSignatureOffset, kMainBlock);
const std::string kBootRecord = S3(kFlashBase + kBootSignatureOffset, kBootBlock);

// The sum of a range of 0xFF in which one block of bytes replaces 0xFF.
uint16_t SumWith(uint32_t first, uint32_t last, const std::vector<uint8_t>& block) {
    // All bytes in the range are 0xFF except the block. The sum is the remaining count times 0xFF
    // plus the block's bytes, cut to 16 bits. For example, a 10-byte range holding {1, 2} gives 8
    // * 0xFF + 3 = 2043.
    const uint32_t blank = (last - first + 1 - static_cast<uint32_t>(block.size())) * 0xFF;
    return static_cast<uint16_t>(std::accumulate(block.begin(), block.end(), blank));
}

class PrepareImageTest : public ::testing::Test {
protected:
    bool Prepare(const std::string& text) {
        scrambled_.assign(text.begin(), text.end());
        ImageLoader::Descramble(scrambled_);
        // The source here is the scrambled text, with no path.
        return PrepareImage(image_, ImageSource{scrambled_, "", false}, out_);
    }

    // The state required after any failure: no blocks, both versions kUnreadVersion, both
    // checksums 0.
    void ExpectEmpty() {
        EXPECT_TRUE(out_.mainBlocks.empty());
        EXPECT_TRUE(out_.bootBlocks.empty());
        EXPECT_EQ(out_.mainVersion, kUnreadVersion);
        EXPECT_EQ(out_.bootVersion, kUnreadVersion);
        EXPECT_EQ(out_.mainChecksum, 0);
        EXPECT_EQ(out_.bootChecksum, 0);
    }

    FirmwareImage image_;
    std::vector<uint8_t> scrambled_;
    PreparedImage out_;
};

TEST_F(PrepareImageTest, ValidImageGivesVersionsChecksumsAndBlocks) {
    ASSERT_TRUE(Prepare(Lines({kBootRecord, kMainRecord, kEnd})));

    EXPECT_EQ(out_.mainVersion, kMain);
    EXPECT_EQ(out_.bootVersion, kBoot);
    EXPECT_EQ(out_.mainChecksum, SumWith(kMainRangeFirst, kMainRangeLast, kMainBlock));
    EXPECT_EQ(out_.bootChecksum, SumWith(kBootRangeFirst, kBootRangeLast, kBootBlock));
    // The main range gives 7936 blocks and the boot range 128.
    ASSERT_EQ(out_.mainBlocks.size(), 7936u);
    ASSERT_EQ(out_.bootBlocks.size(), 128u);
    // Both signature blocks are written to the radio with the rest.
    const ImageBlock& mainSignature = out_.mainBlocks[7934];
    EXPECT_EQ(mainSignature.address, kFlashBase + kMainSignatureOffset);
    EXPECT_TRUE(std::equal(kMainBlock.begin(), kMainBlock.end(), mainSignature.data.begin()));
    const ImageBlock& bootSignature = out_.bootBlocks.back();
    EXPECT_EQ(bootSignature.address, kFlashBase + kBootSignatureOffset);
    EXPECT_TRUE(std::equal(kBootBlock.begin(), kBootBlock.end(), bootSignature.data.begin()));
}

TEST_F(PrepareImageTest, InspectionShowsTheSameFiguresWithoutCuttingBlocks) {
    ASSERT_TRUE(Prepare(Lines({kBootRecord, kMainRecord, kEnd})));
    const PreparedImage prepared = out_;
    PreparedImage inspected;
    inspected.mainBlocks.resize(1);  // whatever an earlier use left must go
    ASSERT_TRUE(InspectImage(image_, ImageSource{scrambled_, "", false}, inspected));
    EXPECT_EQ(inspected.mainVersion, prepared.mainVersion);
    EXPECT_EQ(inspected.bootVersion, prepared.bootVersion);
    EXPECT_EQ(inspected.mainChecksum, prepared.mainChecksum);
    EXPECT_EQ(inspected.bootChecksum, prepared.bootChecksum);
    EXPECT_TRUE(inspected.mainBlocks.empty() && inspected.bootBlocks.empty());
}

TEST_F(PrepareImageTest, FailureLeavesNothingToWrite) {
    std::vector<uint8_t> wrongSignature = kBootBlock;
    // A single changed byte must be enough for a mismatch.
    wrongSignature[31] = 'X';
    const struct {
        const char* name;
        std::string text;
        ImageFault fault;
        uint32_t line;
    } cases[] = {
        {"boot block missing",       Lines({kMainRecord, kEnd}),                                         ImageFault::kBootSignatureMismatch, 0},
        {"main block missing",       Lines({kBootRecord, kEnd}),                                         ImageFault::kMainSignatureMismatch, 0},
        {"boot signature one off",   Lines({kMainRecord, S3(kFlashBase + kBootSignatureOffset, wrongSignature), kEnd}),
                                                                                                         ImageFault::kBootSignatureMismatch, 0},
        {"bad record after both",    Lines({kBootRecord, kMainRecord, "S3zz", kEnd}),                   ImageFault::kBadHexDigit,           3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Prepare(Lines({kBootRecord, kMainRecord, kEnd})));  // a good earlier result is replaced
        EXPECT_FALSE(Prepare(c.text));
        EXPECT_EQ(out_.error.fault, c.fault);
        EXPECT_EQ(out_.error.line, c.line);
        // Even after a good earlier result, a failure leaves out_ as ExpectEmpty requires.
        ExpectEmpty();
    }
}

TEST_F(PrepareImageTest, UserFileFailureIsReported) {
    // A user file that cannot be read fails with kCannotReadFile and leaves the same empty result.
    EXPECT_FALSE(PrepareImage(image_, ImageSource{{}, "/nonexistent/qr5820.srec", true}, out_));
    EXPECT_EQ(out_.error.fault, ImageFault::kCannotReadFile);
    ExpectEmpty();
}

TEST_F(PrepareImageTest, SecondPreparationForgetsTheFirstSource) {
    constexpr uint32_t kExtra = 0x08010000;
    // The first text adds 0x00 and 0x01 at kExtra. The second text lacks them, so the image must
    // read 0xFF there again.
    ASSERT_TRUE(Prepare(Lines({kBootRecord, kMainRecord, S3(kExtra, {0x00, 0x01}), kEnd})));
    const uint16_t firstChecksum = out_.mainChecksum;
    ASSERT_TRUE(Prepare(Lines({kBootRecord, kMainRecord, kEnd})));

    EXPECT_EQ(image_.At(kExtra - kFlashBase), 0xFF);
    // Finds the block holding kExtra by counting 128-byte blocks from kMainRangeFirst.
    EXPECT_EQ(out_.mainBlocks[(kExtra - kMainRangeFirst) / 128].data[0], 0xFF);
    // Putting 0xFF back in place of 0x00 and 0x01 raises the sum by 0xFF + 0xFE, cut to 16 bits.
    EXPECT_EQ(out_.mainChecksum, static_cast<uint16_t>(firstChecksum + 0xFF + 0xFE));
}

}  // namespace
}  // namespace qr5820
