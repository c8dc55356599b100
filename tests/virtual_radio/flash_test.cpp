/*
 * Checks the simulated flash: its fixed sector table, erasing a sector to 0xFF, programming
 * blocks, the 16-bit sum over an address range, and saving to and loading from an image file. A
 * default Flash reads as all 0xFF, so the program and sum rows reason from that erased state. The
 * erase tests start from an all-zero image, so that the 0xFF bytes mark exactly where an erase
 * reached. Image files come from mkstemp under /tmp and are removed, with any .tmp sibling, when
 * their TempFile goes out of scope.
 */
#include "virtual-radio/flash.h"

#include "named_case.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

using ::qr5820::PrintTo;  // rows print as their names

// With the flash spanning 0x08000000..0x080FFFFF in the rows below, this is 0x08100000.
constexpr std::uint32_t kFlashEnd = kFlashBase + kFlashSize;  // one past the last byte

// A temporary file that is removed again.
class TempFile {
public:
    // mkstemp replaces the XXXXXX with a unique suffix and creates the file; the descriptor is
    // closed and the contents written through a binary ofstream, which truncates.
    explicit TempFile(const std::vector<std::uint8_t>& contents) {
        char name[] = "/tmp/flash_test_XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        close(fd);
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    }
    // The .tmp sibling is removed too, since the save test checks that Save leaves no such file
    // behind.
    ~TempFile() {
        std::remove(path_.c_str());
        std::remove((path_ + ".tmp").c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A flash whose every byte is 0x00, so that an erase shows exactly where it reached.
Flash ZeroedFlash() {
    // Load reads the image into the Flash before this TempFile is removed at return.
    TempFile zeros(std::vector<std::uint8_t>(kFlashSize, 0x00));
    Flash flash;
    std::string error;
    EXPECT_TRUE(flash.Load(zeros.Path(), error)) << error;
    return flash;
}

TEST(FlashSectors, TileTheFlashWithoutGapsInNumberOrder) {
    std::uint32_t next = kFlashBase;
    int number = 0;
    for (const FlashSector& sector : FlashSectors()) {
        EXPECT_EQ(sector.number, number++);
        EXPECT_EQ(sector.address, next) << "sector " << sector.number;
        next = sector.address + sector.size;
    }
    // The next test puts sector 1 at 0x08004000, so sector 0 is 0x4000 bytes, and sector 11 at
    // 0x080E0000 with 0x20000 bytes, ending at 0x08100000, which this check requires to be
    // kFlashEnd.
    EXPECT_EQ(next, kFlashEnd);
    EXPECT_EQ(number, 12);
}

TEST(FlashSectors, FollowTheSmallMediumLargeLayout) {
    struct Row {
        int number;
        std::uint32_t address;
        std::uint32_t size;
    };
    // The updater's boot range 0x08004000..0x08007FFF is sector 1; its main range starts at sector 2.
    const Row rows[] = {
        {1, 0x08004000, 0x4000},
        {2, 0x08008000, 0x4000},
        {4, 0x08010000, 0x10000},
        {5, 0x08020000, 0x20000},
        {11, 0x080E0000, 0x20000},
    };
    for (const Row& row : rows) {
        const FlashSector* sector = FindSector(row.number);
        ASSERT_NE(sector, nullptr) << row.number;
        EXPECT_EQ(sector->address, row.address) << row.number;
        EXPECT_EQ(sector->size, row.size) << row.number;
    }
    // Numbers outside 0..11 give nullptr rather than a sector.
    EXPECT_EQ(FindSector(-1), nullptr);
    EXPECT_EQ(FindSector(12), nullptr);
}

TEST(FlashErase, ClearsExactlyItsSector) {
    for (const FlashSector& sector : FlashSectors()) {
        // A fresh zeroed flash for each sector, so an earlier erase cannot mask what this one
        // touched.
        Flash flash = ZeroedFlash();
        ASSERT_TRUE(flash.Erase(sector.number));
        const std::uint32_t last = sector.address + sector.size - 1;
        EXPECT_EQ(flash.At(sector.address), 0xFF) << "sector " << sector.number;
        EXPECT_EQ(flash.At(sector.address + sector.size / 2), 0xFF) << "sector " << sector.number;
        EXPECT_EQ(flash.At(last), 0xFF) << "sector " << sector.number;
        // The neighbour checks skip sector 0's lower edge and sector 11's upper edge, which lie
        // outside the flash.
        if (sector.address > kFlashBase) {
            EXPECT_EQ(flash.At(sector.address - 1), 0x00) << "sector " << sector.number;
        }
        if (last + 1 < kFlashEnd) {
            EXPECT_EQ(flash.At(last + 1), 0x00) << "sector " << sector.number;
        }
    }
}

TEST(FlashErase, RefusesSectorsThatDoNotExist) {
    Flash flash = ZeroedFlash();
    EXPECT_FALSE(flash.Erase(12));
    EXPECT_FALSE(flash.Erase(-1));
    // The refused calls leave the zeroed image alone, so the sum over the whole flash stays 0.
    EXPECT_EQ(flash.Sum(kFlashBase, kFlashEnd - 1), 0);
}

struct ProgramCase {
    const char* name;
    std::uint32_t address;
    std::size_t length;
    std::optional<std::uint32_t> alreadyProgrammed;  // one byte written before the request
    ProgramStatus expected;
};

class FlashProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(FlashProgram, AcceptsOnlyWholeErasedRangesInsideTheFlash) {
    const ProgramCase& c = GetParam();
    Flash flash;
    // The pre-written byte is 0x00, so that address is no longer erased.
    if (c.alreadyProgrammed) {
        const std::uint8_t zero = 0x00;
        ASSERT_EQ(flash.Program(*c.alreadyProgrammed, {&zero, 1}), ProgramStatus::kOk);
    }
    std::vector<std::uint8_t> data(c.length);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0x10 + i);

    EXPECT_EQ(flash.Program(c.address, data), c.expected);

    // Accepted: every byte landed. Refused: no byte inside the flash changed.
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Widened to 64 bits so that in the WrapsTheAddressSpace row 0xFFFFFFF0 + 16 and up does
        // not wrap back to low addresses.
        const std::uint64_t address = std::uint64_t{c.address} + i;
        // Bytes outside the flash cannot be read back, and the pre-written byte holds 0x00
        // whatever the outcome; an empty optional never equals an address.
        if (address < kFlashBase || address >= kFlashEnd || address == c.alreadyProgrammed) continue;
        const std::uint8_t expected = c.expected == ProgramStatus::kOk ? data[i] : 0xFF;
        ASSERT_EQ(flash.At(static_cast<std::uint32_t>(address)), expected) << "offset " << i;
    }
}

// Accepted lengths are 1 to 128. AcrossASectorBoundary writes 0x0800BFC0..0x0800C03F, crossing
// from sector 2 into sector 3 at 0x0800C000, and is still accepted. WrapsTheAddressSpace ends at
// 0xFFFFFFF0 + 32, which wraps to 0x10 in 32 bits, yet must count as outside.
// OneTargetByteNotErased pre-writes 0x0800807F, the last of the 128 target bytes, and the whole
// block is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, FlashProgram,
    ::testing::Values(
        ProgramCase{"FullBlockAtMainStart", 0x08008000, 128, std::nullopt, ProgramStatus::kOk},
        ProgramCase{"LastByteOfTheFlash", 0x080FFFFF, 1, std::nullopt, ProgramStatus::kOk},
        ProgramCase{"AcrossASectorBoundary", 0x0800BFC0, 128, std::nullopt, ProgramStatus::kOk},
        ProgramCase{"EmptyData", 0x08008000, 0, std::nullopt, ProgramStatus::kBadLength},
        ProgramCase{"LongerThan128", 0x08008000, 129, std::nullopt, ProgramStatus::kBadLength},
        ProgramCase{"BelowTheFlash", 0x07FFFFFF, 2, std::nullopt, ProgramStatus::kOutsideFlash},
        ProgramCase{"StraddlesTheFlashEnd", 0x080FFFF0, 32, std::nullopt, ProgramStatus::kOutsideFlash},
        ProgramCase{"PastTheFlash", 0x08100000, 16, std::nullopt, ProgramStatus::kOutsideFlash},
        ProgramCase{"WrapsTheAddressSpace", 0xFFFFFFF0, 32, std::nullopt, ProgramStatus::kOutsideFlash},
        ProgramCase{"OneTargetByteNotErased", 0x08008000, 128, 0x0800807F, ProgramStatus::kNotErased}),
    [](const auto& info) { return std::string(info.param.name); });

struct SumCase {
    const char* name;
    std::uint32_t first;
    std::uint32_t last;
    std::optional<std::uint16_t> expected;
};

class FlashSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(FlashSum, AddsTheRangeModulo65536) {
    const SumCase& c = GetParam();
    Flash flash;
    const std::vector<std::uint8_t> data = {0x01, 0x02, 0x03, 0x04};
    // Only these four bytes differ from the erased 0xFF, and each row's sum builds on that.
    ASSERT_EQ(flash.Program(0x08008000, data), ProgramStatus::kOk);
    EXPECT_EQ(flash.Sum(c.first, c.last), c.expected);
}

// Sum adds the bytes from first to last inclusive, so OneByte with first equal to last gives 3,
// and ProgrammedAndErased takes one erased byte past the data: 1+2+3+4 + 0xFF. A range whose last
// address is before its first, or that reaches outside the flash, gives an empty optional.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FlashSum,
    ::testing::Values(
        SumCase{"ProgrammedBytes", 0x08008000, 0x08008003, 10},
        SumCase{"OneByte", 0x08008002, 0x08008002, 3},
        SumCase{"ProgrammedAndErased", 0x08008000, 0x08008004, 10 + 0xFF},
        // 256 x 0xFF
        SumCase{"LastPageOfTheFlash", 0x080FFF00, 0x080FFFFF, 0xFF00},
        // 0x100000 x 0xFF is a multiple of 0x10000, less 0xFF for each of the four programmed bytes
        SumCase{"WholeFlashWraps", 0x08000000, 0x080FFFFF, static_cast<std::uint16_t>(10 - 4 * 0xFF)},
        SumCase{"LastBeforeFirst", 0x08008003, 0x08008000, std::nullopt},
        SumCase{"EndsPastTheFlash", 0x080FFF00, 0x08100000, std::nullopt},
        SumCase{"StartsBelowTheFlash", 0x07FFFFFF, 0x08000010, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlashFiles, SaveWritesTheWholeFlashAndLoadReadsItBack) {
    Flash flash;
    const std::vector<std::uint8_t> data = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_EQ(flash.Program(0x080FFFFC, data), ProgramStatus::kOk);
    // The empty file only supplies a unique path for Save to overwrite.
    TempFile dump({});
    std::string error;
    ASSERT_TRUE(flash.Save(dump.Path(), error)) << error;

    const std::vector<std::uint8_t> saved = ReadFile(dump.Path());
    // Save writes all kFlashSize bytes, erased ones included, so the data programmed at 0x080FFFFC
    // lands in the file's last four bytes and 0xEF is the very last.
    ASSERT_EQ(saved.size(), kFlashSize);
    EXPECT_EQ(saved[0], 0xFF);
    EXPECT_EQ(saved[kFlashSize - 1], 0xEF);
    EXPECT_FALSE(std::ifstream(dump.Path() + ".tmp").good()) << "the temporary file was left behind";

    Flash reloaded;
    ASSERT_TRUE(reloaded.Load(dump.Path(), error)) << error;
    // Equal sums over the whole flash plus one spot check stand in for a byte-by-byte comparison.
    EXPECT_EQ(reloaded.Sum(kFlashBase, kFlashEnd - 1), flash.Sum(kFlashBase, kFlashEnd - 1));
    EXPECT_EQ(reloaded.At(0x080FFFFD), 0xAD);
}

TEST(FlashFiles, ShortImageFillsTheStartAndLeavesTheRestErased) {
    TempFile image({0x00, 0x11, 0x22});
    Flash flash;
    std::string error;
    ASSERT_TRUE(flash.Load(image.Path(), error)) << error;
    // A three-byte image loads at kFlashBase, and every byte after it keeps the erased value.
    EXPECT_EQ(flash.At(0x08000000), 0x00);
    EXPECT_EQ(flash.At(0x08000002), 0x22);
    EXPECT_EQ(flash.At(0x08000003), 0xFF);
    EXPECT_EQ(flash.At(0x080FFFFF), 0xFF);
}

TEST(FlashFiles, RefusesImagesItCannotUse) {
    TempFile tooLong(std::vector<std::uint8_t>(kFlashSize + 1, 0x00));
    Flash flash;
    std::string error;
    EXPECT_FALSE(flash.Load(tooLong.Path(), error));
    EXPECT_NE(error.find("longer than the flash"), std::string::npos) << error;
    // The too-long image is all zeros, so any partial load would show 0x00 here instead of 0xFF.
    EXPECT_EQ(flash.At(kFlashBase), 0xFF) << "a refused image must not change the flash";

    error.clear();
    EXPECT_FALSE(flash.Load("/nonexistent/flash.bin", error));
    // The error names the path that could not be opened.
    EXPECT_NE(error.find("/nonexistent/flash.bin"), std::string::npos) << error;
    EXPECT_FALSE(flash.Save("/nonexistent/dump.bin", error));
}

}  // namespace
}  // namespace qr5820::virtual_radio
