#include "image/image_loader.h"

#include "image/srecord_check.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace qr5820 {
namespace {

constexpr uint16_t kScrambleKeyStart = 0x3A87;
constexpr uint16_t kScrambleKeyStep = 0x71E3;
constexpr uint8_t kNotHex = 0xFF;
// The S-record text of the whole 1 MiB image is under 3 MB; anything far beyond is not firmware,
// and reading it whole could exhaust memory.
constexpr size_t kMaxSourceBytes = 64u * 1024 * 1024;

constexpr std::array<uint8_t, 256> MakeNibbleTable() {
    std::array<uint8_t, 256> table{};
    table.fill(kNotHex);
    for (int d = 0; d < 10; ++d) table['0' + d] = static_cast<uint8_t>(d);
    for (int d = 0; d < 6; ++d) {
        table['A' + d] = static_cast<uint8_t>(10 + d);
        table['a' + d] = static_cast<uint8_t>(10 + d);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kNibble = MakeNibbleTable();

// Two digit characters, read as one little-endian 16-bit value, to their byte; kNotHexPair marks a
// pair with a character that is no digit.
constexpr uint16_t kNotHexPair = 0x100;

constexpr std::array<uint16_t, 65536> MakePairTable() {
    std::array<uint16_t, 65536> table{};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const uint8_t high = kNibble[first], low = kNibble[second];
            table[first | second << 8] =
                high == kNotHex || low == kNotHex ? kNotHexPair : static_cast<uint16_t>(high << 4 | low);
        }
    }
    return table;
}

// Not constexpr: some compilers refuse 65536 entries at compile time; then it is filled at start-up.
const std::array<uint16_t, 65536> kPair = MakePairTable();

uint8_t Nibble(char c) { return kNibble[static_cast<uint8_t>(c)]; }

bool IsSeparator(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// Reads the whole file with one read into a buffer sized from the file (further reads only if it
// grew meanwhile or has no size, as a pipe); on failure returns false with errno kept in systemError
// (EFBIG past the limit).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& text, int& systemError) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        systemError = errno;
        return false;
    }
    std::error_code sizeUnknown;
    const uintmax_t size = std::filesystem::file_size(path, sizeUnknown);
    constexpr size_t kChunkBytes = 64 * 1024;
    text.resize(sizeUnknown ? kChunkBytes : std::min<uintmax_t>(size, kMaxSourceBytes) + 1);
    size_t filled = 0;
    for (;;) {
        const size_t got = std::fread(text.data() + filled, 1, text.size() - filled, file.get());
        filled += got;
        if (filled > kMaxSourceBytes) {
            systemError = EFBIG;
            return false;
        }
        if (filled < text.size()) break;  // end of file or an error
        text.resize(text.size() + kChunkBytes);
    }
    text.resize(filled);
    if (std::ferror(file.get())) {
        systemError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

}  // namespace

ImageLoader::ImageLoader(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware)
    : image_(image), embeddedFirmware_(embeddedFirmware) {
    image_.Fill(0xFF);
}

int ImageLoader::Load(const std::string& path, bool useFile) {
    error_ = {};
    if (ReadSource(path, useFile) != 0) return 1;
    return ParseRecords();
}

int ImageLoader::ReadSource(const std::string& path, bool useFile) {
    cursor_ = 0;
    line_ = 1;
    if (useFile) {
        int systemError = 0;
        if (!ReadWholeFile(path, text_, systemError)) {
            text_.clear();
            if (systemError == EFBIG) return Fail(ImageFault::kFileTooLarge);
            return Fail(ImageFault::kCannotReadFile, systemError);
        }
        return 0;
    }
    if (embeddedFirmware_.empty()) return Fail(ImageFault::kNoEmbeddedFirmware);
    text_.assign(embeddedFirmware_.begin(), embeddedFirmware_.end());
    Descramble(text_);
    return 0;
}

void ImageLoader::Descramble(std::span<uint8_t> buffer) {
    uint16_t key = kScrambleKeyStart;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const uint16_t word = static_cast<uint16_t>(buffer[i] | buffer[i + 1] << 8) ^ key;
        key = static_cast<uint16_t>(key + kScrambleKeyStep);
        buffer[i] = static_cast<uint8_t>(word);
        buffer[i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

uint8_t ImageLoader::HexByte(char high, char low) {
    const uint8_t lowNibble = Nibble(low);
    if (lowNibble == kNotHex) return 0;
    const uint8_t highNibble = Nibble(high);
    return static_cast<uint8_t>((highNibble == kNotHex ? 0 : highNibble << 4) | lowNibble);
}

int ImageLoader::ParseRecords() {
    for (;;) {
        SkipSeparators();
        error_.line = line_;
        if (text_.size() - cursor_ < 2) return Fail(ImageFault::kMissingEndRecord);
        const uint8_t letter = text_[cursor_];
        const uint8_t type = text_[cursor_ + 1];
        cursor_ += 2;
        if (letter != 'S') return Fail(ImageFault::kUnsupportedRecord);

        switch (type) {
            case '0':
                if (!SkipToNextRecordLetter()) return Fail(ImageFault::kMissingEndRecord);
                break;
            case '3': {
                size_t decodedCount = 0;
                const ImageFault fault = ReadDataRecord(decodedCount);
                if (fault != ImageFault::kNone) return Fail(fault);
                StoreRecord(std::span(record_).first(decodedCount));
                break;
            }
            case '7':
                error_ = {};
                return 0;
            default:
                return Fail(ImageFault::kUnsupportedRecord);
        }
    }
}

// Decodes the digits up to the next separator into record_, then checks the record as a whole,
// so that a malformed record is never half stored. A record of whole digit pairs that fits the
// buffer and ends its line is decoded in one pass; any other goes through the pair-by-pair reading,
// which names the fault.
ImageFault ImageLoader::ReadDataRecord(size_t& decodedCount) {
    // A record normally ends its line: look for the line feed (and a carriage return before it).
    // A space or carriage return inside the record is no digit, so the decoding below catches it.
    const size_t start = cursor_;
    const void* lineFeed = std::memchr(text_.data() + start, '\n', text_.size() - start);
    if (lineFeed) {
        size_t end = static_cast<size_t>(static_cast<const uint8_t*>(lineFeed) - text_.data());
        if (end > start && text_[end - 1] == '\r') --end;
        const size_t digits = end - start;
        if (digits % 2 == 0 && digits / 2 <= record_.size()) {
            uint16_t invalid = 0;
            const uint8_t* pair = text_.data() + start;
            for (size_t i = 0; i < digits / 2; ++i, pair += 2) {
                const uint16_t decoded = kPair[pair[0] | pair[1] << 8];
                invalid |= decoded;
                record_[i] = static_cast<uint8_t>(decoded);
            }
            if ((invalid & kNotHexPair) == 0) {
                cursor_ = end;
                decodedCount = digits / 2;
                return CheckDataRecord(std::span(record_).first(decodedCount));
            }
        }
    }
    return ReadDataRecordByPairs(decodedCount);
}

ImageFault ImageLoader::ReadDataRecordByPairs(size_t& decodedCount) {
    decodedCount = 0;
    while (cursor_ < text_.size() && !IsSeparator(text_[cursor_])) {
        const char high = static_cast<char>(text_[cursor_]);
        if (Nibble(high) == kNotHex) return ImageFault::kBadHexDigit;
        if (cursor_ + 1 == text_.size()) return ImageFault::kMissingEndRecord;
        const char low = static_cast<char>(text_[cursor_ + 1]);
        if (IsSeparator(low)) return ImageFault::kOddDigitCount;
        if (Nibble(low) == kNotHex) return ImageFault::kBadHexDigit;
        if (decodedCount == record_.size()) return ImageFault::kByteCountMismatch;
        record_[decodedCount++] = HexByte(high, low);
        cursor_ += 2;
    }
    if (cursor_ == text_.size()) return ImageFault::kMissingEndRecord;
    return CheckDataRecord(std::span(record_).first(decodedCount));
}

int ImageLoader::StoreRecord(std::span<const uint8_t> decoded) {
    const uint32_t address = DataRecordAddress(decoded);
    const size_t dataCount = decoded[0] - kMinDataRecordByteCount;
    image_.Store(address - kFlashBase, decoded.subspan(5, dataCount));
    return 0;
}

void ImageLoader::SkipSeparators() {
    while (cursor_ < text_.size() && IsSeparator(text_[cursor_])) {
        if (text_[cursor_] == '\n') ++line_;
        ++cursor_;
    }
}

// A header record is skipped whatever it holds: up to the next "S".
bool ImageLoader::SkipToNextRecordLetter() {
    while (cursor_ < text_.size() && text_[cursor_] != 'S') {
        if (text_[cursor_] == '\n') ++line_;
        ++cursor_;
    }
    return cursor_ < text_.size();
}

int ImageLoader::Fail(ImageFault fault, int systemError) {
    error_.fault = fault;
    error_.systemError = systemError;
    return 1;
}

}  // namespace qr5820
