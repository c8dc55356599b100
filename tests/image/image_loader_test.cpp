/*
 * Tests ImageLoader on S-record text, both from memory and from files. Table cases scramble the
 * text with Descramble, which is its own inverse, and hand it to LoadEmbedded. Each case then
 * checks the result code, the fault, its line, and the whole image against 0xFF plus the expected
 * bytes. File tests require LoadFile to match memory loading for long texts and to report
 * unreadable, empty and oversized files. Smaller tests pin down Descramble's running key,
 * HexByte's treatment of non-digits, and the reset of the image to 0xFF when a loader is
 * constructed.
 */
#include "image/image_loader.h"

#include "image/firmware_image.h"
#include "print_image_fault.h"
#include "srecord_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace qr5820 {
namespace {

using test::Lines;
using test::S3;
using test::S3FromBytes;
using test::kEnd;
using test::kHeader;

constexpr uint32_t kA = 0x08008000;

struct Placed {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// The line field is checked only when fault is not kNone.
struct LoadCase {
    std::string name;
    std::string text;
    ImageFault fault;              // kNone: the load must succeed
    uint32_t line;                 // line of the bad record
    std::vector<Placed> expected;  // the image afterwards: these bytes, 0xFF elsewhere
};

// Lets gtest print a case by its name in failure output.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

// Byte i is i*7+1 cut to 8 bits: 1, 8, 15 and so on, with i = 37 giving 260, which wraps to 4.
// Neighbours differ, so a shifted or dropped byte shows.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// Lowercases every digit but puts the capital S back, since a lowercase record letter is rejected
// (LowerCaseRecordLetter).
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    text[0] = 'S';
    return text;
}

// The record with one character replaced.
std::string With(std::string record, size_t position, char c) {
    // at() throws on a position past the record, so a wrong position fails the test instead of
    // writing out of bounds.
    record.at(position) = c;
    return record;
}

const std::string kGood = S3(kA, {1, 2, 3, 4});
const Placed kGoodPlaced{kA, {1, 2, 3, 4}};
// 250 data bytes plus 4 address bytes and 1 checksum byte give a byte count of 255, the most one
// byte holds. An empty record likewise gives the count of 5 in ByteCountFiveStoresNothing.
const std::vector<uint8_t> k250 = Counting(250);

// Rows above the blank line load. The rest fail at the listed line and keep earlier records, as in
// S1AfterStoredRecords, which keeps kGood. A missing end record reports the line reached when
// input ran out: 3 after two CR LF lines, 1 for a single unended line.
const LoadCase kLoadCases[] = {
    // name                               text                                                            fault                              line expected
    {"CrLfLineEnds",                      Lines({kHeader, kGood, kEnd}),                                  ImageFault::kNone,                 0, {kGoodPlaced}},
    {"LfLineEnds",                        kHeader + "\n" + kGood + "\n" + kEnd + "\n",                   ImageFault::kNone,                 0, {kGoodPlaced}},
    {"BlankLinesAndLeadingSpaces",        "\n\r\n  " + kGood + "\n \r\n\n   " + kEnd,                    ImageFault::kNone,                 0, {kGoodPlaced}},
    {"LowerCaseDigits",                   Lines({Lower(S3(kA, {0xAB, 0xCD, 0xEF})), kEnd}),               ImageFault::kNone,                 0, {{kA, {0xAB, 0xCD, 0xEF}}}},
    {"HeaderOfAnyContentSkipped",         Lines({"S0 not hex at all: \t#!", kGood, kEnd}),                ImageFault::kNone,                 0, {kGoodPlaced}},
    {"EndRecordFirstLeavesImageBlank",    Lines({kEnd, kGood}),                                           ImageFault::kNone,                 0, {}},
    {"AnythingAfterEndRecordIgnored",     Lines({kGood, kEnd, "S1 nonsense\t", "S9"}),                    ImageFault::kNone,                 0, {kGoodPlaced}},
    {"ByteCountFiveStoresNothing",        Lines({S3(kA, {}), kEnd}),                                      ImageFault::kNone,                 0, {}},
    {"LaterRecordOverwrites",             Lines({kGood, S3(kA + 2, {9}), kEnd}),                          ImageFault::kNone,                 0, {{kA, {1, 2, 9, 4}}}},
    {"ByteCount255ReadWhole",             Lines({S3(kA, k250), kEnd}),                                    ImageFault::kNone,                 0, {{kA, k250}}},
    {"LastByteOfImage",                   Lines({S3(0x080FFFFF, {0x42}), kEnd}),                          ImageFault::kNone,                 0, {{0x080FFFFF, {0x42}}}},
    {"RecordWrittenByBinutils",           Lines({kHeader, "S315080000003F5251962A76FDAE7247D1437D70684AB3", kEnd}), ImageFault::kNone,       0,
                                          {{0x08000000, {0x3F, 0x52, 0x51, 0x96, 0x2A, 0x76, 0xFD, 0xAE, 0x72, 0x47, 0xD1, 0x43, 0x7D, 0x70, 0x68, 0x4A}}}},

    {"S1AfterStoredRecords",              Lines({kHeader, kGood, "S1050000AABB95", kEnd}),                ImageFault::kUnsupportedRecord,    3, {kGoodPlaced}},
    {"S2Record",                          Lines({"S206000000AABB", kEnd}),                                ImageFault::kUnsupportedRecord,    1, {}},
    {"S9Record",                          Lines({kGood, "S9030000FC"}),                                   ImageFault::kUnsupportedRecord,    2, {kGoodPlaced}},
    {"LowerCaseRecordLetter",             Lines({"s" + kGood.substr(1), kEnd}),                           ImageFault::kUnsupportedRecord,    1, {}},
    {"TabBeforeRecord",                   Lines({kGood, "\t" + kEnd}),                                    ImageFault::kUnsupportedRecord,    2, {kGoodPlaced}},
    {"EndsWithoutEndRecord",              Lines({kHeader, kGood}),                                        ImageFault::kMissingEndRecord,     3, {kGoodPlaced}},
    {"EndsInsideHeader",                  "S0 header",                                                    ImageFault::kMissingEndRecord,     1, {}},
    {"EndsInsideDataRecord",              kGood,                                                          ImageFault::kMissingEndRecord,     1, {}},
    {"WrongChecksum",                     Lines({kHeader, kGood, With(kGood, 21, 'A'), kEnd}),            ImageFault::kChecksumMismatch,     3, {kGoodPlaced}},
    {"FlippedDataDigit",                  Lines({kHeader, With(kGood, 13, '9'), kEnd}),                   ImageFault::kChecksumMismatch,     2, {}},
    {"FlippedAddressDigit",               Lines({With(kGood, 11, '1'), kEnd}),                            ImageFault::kChecksumMismatch,     1, {}},
    {"NonHexCharacter",                   Lines({With(kGood, 14, 'G'), kEnd}),                            ImageFault::kBadHexDigit,          1, {}},
    {"TabInsideRecord",                   Lines({kGood + "\t", kEnd}),                                    ImageFault::kBadHexDigit,          1, {}},
    {"OddDigitCount",                     Lines({kGood + "0", kEnd}),                                     ImageFault::kOddDigitCount,        1, {}},
    {"ByteCountBelowFive",                Lines({S3FromBytes({4, 0x08, 0x00, 0x80, 0x00}), kEnd}),        ImageFault::kByteCountTooSmall,    1, {}},
    {"RecordWithoutBytes",                Lines({"S3", kEnd}),                                            ImageFault::kByteCountTooSmall,    1, {}},
    {"ByteCountLargerThanRecord",         Lines({S3FromBytes({9, 0x08, 0x00, 0x80, 0x00, 1, 2}), kEnd}),  ImageFault::kByteCountMismatch,    1, {}},
    {"ByteCountSmallerThanRecord",        Lines({S3FromBytes({6, 0x08, 0x00, 0x80, 0x00, 1, 2}), kEnd}),  ImageFault::kByteCountMismatch,    1, {}},
    {"LongerThanAnyByteCount",            Lines({"S3" + std::string(600, '0'), kEnd}),                    ImageFault::kByteCountMismatch,    1, {}},
    {"AddressBelowFlash",                 Lines({S3(0x07FFFFFF, {1}), kEnd}),                             ImageFault::kAddressOutOfRange,    1, {}},
    {"AddressPastImage",                  Lines({S3(0x08100000, {1}), kEnd}),                             ImageFault::kAddressOutOfRange,    1, {}},
    {"RecordRunningPastImageEnd",         Lines({S3(0x080FFFFF, {1, 2}), kEnd}),                          ImageFault::kAddressOutOfRange,    1, {}},
    {"AddressWrappingAround",             Lines({S3(0xFFFFFFFF, {1, 2}), kEnd}),                          ImageFault::kAddressOutOfRange,    1, {}},
};

// Compares the whole image with 0xFF plus the expected bytes; names the first difference.
void ExpectImage(const FirmwareImage& image, const std::vector<Placed>& expected) {
    // Starts from 0xFF because constructing a loader fills the image with 0xFF.
    std::vector<uint8_t> want(FirmwareImage::kSize, 0xFF);
    for (const Placed& p : expected) std::copy(p.bytes.begin(), p.bytes.end(), want.begin() + (p.address - kFlashBase));
    // Stops at the first difference so a wrong image gives one message instead of up to kSize.
    for (uint32_t offset = 0; offset < FirmwareImage::kSize; ++offset) {
        if (image.At(offset) != want[offset]) {
            ADD_FAILURE() << "image differs at flash 0x" << std::hex << kFlashBase + offset << ": 0x"
                          << int{image.At(offset)} << " instead of 0x" << int{want[offset]};
            return;
        }
    }
}

// Each row of kLoadCases becomes one test, named by the lambda in INSTANTIATE_TEST_SUITE_P.
class LoadText : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadText, AcceptsOrRejectsWholeRecords) {
    const LoadCase& c = GetParam();
    std::vector<uint8_t> scrambled(c.text.begin(), c.text.end());
    ImageLoader::Descramble(scrambled);

    FirmwareImage image;
    ImageLoader loader(image, scrambled);
    const int result = loader.LoadEmbedded();

    // LoadEmbedded returns 0 on success and 1 on any fault.
    EXPECT_EQ(result, c.fault == ImageFault::kNone ? 0 : 1);
    EXPECT_EQ(loader.LastError().fault, c.fault);
    if (c.fault != ImageFault::kNone) {
        EXPECT_EQ(loader.LastError().line, c.line);
    }
    // Also checked for failing cases, where records before the bad one must stay in the image.
    ExpectImage(image, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadText, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return info.param.name; });

class LoadFile : public ::testing::Test {
protected:
    // Removes this test's file even when the test stops early.
    void TearDown() override { std::filesystem::remove(path_); }

    std::string Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return path_.string();
    }

    // The process id and the test name keep parallel runs and different tests from sharing one
    // file.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
        ("qr5820-loader-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".srec");
    FirmwareImage image_;
};

// The embedded text would store 7 at kA, but LoadFile must load the file's kGood instead.
TEST_F(LoadFile, ReadsTheFileAtThePathAndIgnoresTheEmbeddedText) {
    const std::string embedded = Lines({S3(kA, {7}), kEnd});
    std::vector<uint8_t> scrambled(embedded.begin(), embedded.end());
    ImageLoader::Descramble(scrambled);

    ImageLoader loader(image_, scrambled);
    ASSERT_EQ(loader.LoadFile(Write(Lines({kHeader, kGood, kEnd}))), 0);
    ExpectImage(image_, {kGoodPlaced});
}

// A file is read through a window much smaller than a whole image's text: every case above, put after
// a long header, long runs of line ends and spaces and records of every length (so that records, the
// header and the runs cross the window's edges), must load from a file exactly as from memory.
TEST_F(LoadFile, LongTextsLoadAsFromMemory) {
    // The first two characters of kHeader start a header record stretched by 300 KiB of 'x'.
    std::string prefix = kHeader.substr(0, 2) + std::string(300 * 1024, 'x') + "\r\n";
    prefix += std::string(300 * 1024, '\n') + std::string(300 * 1024, ' ');
    // Runs 64 rounds of 36 lengths each, from 1 to 246 in steps of 7. The records overlap and
    // overwrite each other, the same way in both loads.
    for (int round = 0; round < 64; ++round)
        for (size_t length = 1; length <= 250; length += 7) prefix += Lines({S3(kFlashBase + round, Counting(length))});

    for (const LoadCase& c : kLoadCases) {
        const std::string text = prefix + c.text;
        std::vector<uint8_t> scrambled(text.begin(), text.end());
        ImageLoader::Descramble(scrambled);
        FirmwareImage fromMemory;
        ImageLoader memoryLoader(fromMemory, scrambled);
        const int memoryResult = memoryLoader.LoadEmbedded();

        // No embedded text is passed here. The loader is rebuilt for each case, which resets
        // image_ to 0xFF.
        ImageLoader fileLoader(image_);
        EXPECT_EQ(fileLoader.LoadFile(Write(text)), memoryResult) << c.name;
        EXPECT_EQ(fileLoader.LastError().fault, memoryLoader.LastError().fault) << c.name;
        EXPECT_EQ(fileLoader.LastError().line, memoryLoader.LastError().line) << c.name;
        // Compares the whole images, so a record split at a window edge and stored wrongly shows
        // up.
        EXPECT_TRUE(std::equal(image_.Bytes(0, FirmwareImage::kSize).begin(), image_.Bytes(0, FirmwareImage::kSize).end(),
                               fromMemory.Bytes(0, FirmwareImage::kSize).begin()))
            << c.name;
    }
}

// An empty file reads without error but still lacks an end record.
TEST_F(LoadFile, EmptyFileHasNoEndRecord) {
    ImageLoader loader(image_);
    EXPECT_EQ(loader.LoadFile(Write("")), 1);
    EXPECT_EQ(loader.LastError().fault, ImageFault::kMissingEndRecord);
}

// A missing file must report ENOENT and a directory EISDIR, both in systemError.
TEST_F(LoadFile, UnreadablePathsFailWithTheSystemsReason) {
    const struct {
        std::string path;
        int systemError;
    } cases[] = {
        {(std::filesystem::temp_directory_path() / "qr5820-no-such-file.srec").string(), ENOENT},
        {std::filesystem::temp_directory_path().string(), EISDIR},
    };
    for (const auto& c : cases) {
        ImageLoader loader(image_);
        EXPECT_EQ(loader.LoadFile(c.path), 1) << c.path;
        EXPECT_EQ(loader.LastError().fault, ImageFault::kCannotReadFile) << c.path;
        EXPECT_EQ(loader.LastError().systemError, c.systemError) << c.path;
    }
}

TEST_F(LoadFile, AFileFarLargerThanFirmwareIsRefusedBeforeItFillsMemory) {
    const auto path = (std::filesystem::temp_directory_path() / "qr5820-huge.srec").string();
    // Removed first so resize_file starts from an empty file, not one left by an earlier run.
    std::filesystem::remove(path);
    { std::ofstream create(path); }
    std::filesystem::resize_file(path, 65u * 1024 * 1024);  // sparse: costs no disk
    ImageLoader loader(image_);
    EXPECT_EQ(loader.LoadFile(path), 1);
    EXPECT_EQ(loader.LastError().fault, ImageFault::kFileTooLarge);
    std::filesystem::remove(path);
}

// Empty embedded text is a fault of its own, not a missing end record.
TEST(LoadEmbedded, NoEmbeddedFirmwareFails) {
    FirmwareImage image;
    ImageLoader loader(image, {});
    EXPECT_EQ(loader.LoadEmbedded(), 1);
    EXPECT_EQ(loader.LastError().fault, ImageFault::kNoEmbeddedFirmware);
}

// Descramble works on two-byte words, so the unpaired last byte must pass through unchanged and
// still load as a line end.
TEST(LoadEmbedded, OddLengthTextKeepsItsLastByte) {
    const std::string text = Lines({kGood, kEnd}) + "\n";  // CR LF pairs plus one: odd
    ASSERT_EQ(text.size() % 2, 1u);
    std::vector<uint8_t> scrambled(text.begin(), text.end());
    ImageLoader::Descramble(scrambled);
    EXPECT_EQ(scrambled.back(), '\n');

    FirmwareImage image;
    ImageLoader loader(image, scrambled);
    EXPECT_EQ(loader.LoadEmbedded(), 0);
    ExpectImage(image, {kGoodPlaced});
}

TEST(ImageLoaderConstruction, ResetsEveryByteTo0xFF) {
    FirmwareImage image;
    // A zero written before construction must read 0xFF afterwards.
    image.At(0x1234) = 0x00;
    ImageLoader loader(image);
    ExpectImage(image, {});
}

TEST(Descramble, XorsRunningKeyWordsLittleEndian) {
    // Key words 0x3A87, then 0x3A87 + 0x71E3 = 0xAC6A, then 0x1E4D.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0xFF, 0xFF, 0x01, 0x02, 0x5A};
    ImageLoader::Descramble(bytes);
    // Each key word XORs the next two bytes, low byte first. 0x0000 becomes 0x87, 0x3A, and 0xFFFF
    // XOR 0xAC6A gives 0x95, 0x53. The key sum keeps 16 bits (0xAC6A + 0x71E3 = 0x11E4D becomes
    // 0x1E4D), so 0x0201 gives 0x4C, 0x1C. The seventh byte has no word and stays 0x5A.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x87, 0x3A, 0x95, 0x53, 0x4C, 0x1C, 0x5A}));
}

TEST(Descramble, IsItsOwnInverse) {
    std::mt19937 random(7);
    // An odd length includes an unpaired last byte. The first pass must change the bytes and the
    // second must restore them.
    std::vector<uint8_t> original(100001);
    for (uint8_t& byte : original) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> bytes = original;
    ImageLoader::Descramble(bytes);
    EXPECT_NE(bytes, original);
    ImageLoader::Descramble(bytes);
    EXPECT_EQ(bytes, original);
}

TEST(HexByte, DecodesBothCasesAndZeroesNonDigits) {
    const struct {
        char high, low;
        uint8_t byte;
    } cases[] = {
        {'0', '0', 0x00}, {'9', 'F', 0x9F}, {'a', 'b', 0xAB}, {'F', 'e', 0xFE},
        {'G', '7', 0x07},  // a bad high digit gives 0 in the high place
        {'7', 'G', 0x00},  // a bad low digit gives 0 for the whole byte
        {'\r', '5', 0x05},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageLoader::HexByte(c.high, c.low), c.byte) << c.high << c.low;
    }
}

}  // namespace
}  // namespace qr5820
