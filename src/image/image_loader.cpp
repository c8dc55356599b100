#include "image/image_loader.h"

#include "image/hex_digits.h"
#include "image/srecord_check.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace qr5820 {
namespace {

constexpr uint16_t kScrambleKeyStart = 0x3A87;
constexpr uint16_t kScrambleKeyStep = 0x71E3;
// The S-record text of the whole 1 MiB image is under 3 MB; anything far beyond is not firmware,
// and reading it whole could exhaust memory.
constexpr uint64_t kMaxSourceBytes = 64u * 1024 * 1024;
// A quarter MiB stays in the processor's cache while it is read; far more than any record needs.
constexpr size_t kWindowBytes = 256 * 1024;
// Enough for any data record (type, 256 digit pairs and a line end), so a record is always read
// from the window in one piece.
constexpr size_t kRecordLookahead = 1024;

uint8_t Nibble(char c) { return HexNibble(static_cast<uint8_t>(c)); }

bool IsSeparator(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

ImageLoader::ImageLoader(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware)
    : image_(image), embeddedFirmware_(embeddedFirmware) {
    image_.Fill(0xFF);
}

int ImageLoader::LoadFile(const std::string& path) {
    Restart();
    return OpenFile(path) == 0 ? ParseRecords() : 1;
}

int ImageLoader::LoadEmbedded() {
    Restart();
    return OpenEmbedded() == 0 ? ParseRecords() : 1;
}

void ImageLoader::Restart() {
    error_ = {};
    cursor_ = 0;
    line_ = 1;
    text_ = {};
    file_.reset();
}

int ImageLoader::OpenFile(const std::string& path) {
    std::error_code sizeUnknown;
    const uintmax_t size = std::filesystem::file_size(path, sizeUnknown);
    if (!sizeUnknown && size > kMaxSourceBytes) return Fail(ImageFault::kFileTooLarge);
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) return Fail(ImageFault::kCannotReadFile, errno);
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);  // the window is the buffer
    window_.resize(kWindowBytes);
    fileBytesRead_ = 0;
    atEnd_ = false;
    return EnsureAhead(kRecordLookahead) ? 0 : 1;
}

int ImageLoader::OpenEmbedded() {
    if (embeddedFirmware_.empty()) return Fail(ImageFault::kNoEmbeddedFirmware);
    window_.assign(embeddedFirmware_.begin(), embeddedFirmware_.end());
    Descramble(window_);
    text_ = window_;
    atEnd_ = true;
    return 0;
}

bool ImageLoader::EnsureAhead(size_t bytes) {
    size_t filled = text_.size() - cursor_;
    if (filled >= bytes || atEnd_) return true;
    // What is left moves to the front of the window, and the file fills the rest.
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), text_.end(), window_.begin());
    cursor_ = 0;
    while (filled < window_.size()) {
        const size_t got = std::fread(window_.data() + filled, 1, window_.size() - filled, file_.get());
        filled += got;
        fileBytesRead_ += got;
        if (got == 0) {
            if (std::ferror(file_.get())) {
                Fail(ImageFault::kCannotReadFile, errno != 0 ? errno : EIO);
                return false;
            }
            atEnd_ = true;
            break;
        }
    }
    text_ = std::span<const uint8_t>(window_).first(filled);
    // A source without a size (a pipe) is held to the same limit as a file.
    if (fileBytesRead_ > kMaxSourceBytes) {
        Fail(ImageFault::kFileTooLarge);
        return false;
    }
    return true;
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
        if (!SkipSeparators()) return 1;
        error_.line = line_;
        if (!EnsureAhead(kRecordLookahead)) return 1;
        if (text_.size() - cursor_ < 2) return Fail(ImageFault::kMissingEndRecord);
        const uint8_t letter = text_[cursor_];
        const uint8_t type = text_[cursor_ + 1];
        cursor_ += 2;
        if (letter != 'S') return Fail(ImageFault::kUnsupportedRecord);

        switch (type) {
            case '0':
                if (!SkipToNextRecordLetter()) return 1;
                if (cursor_ == text_.size()) return Fail(ImageFault::kMissingEndRecord);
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
// so that a malformed record is never half stored. A well-formed record (as many digit pairs as its
// byte count says, then the end of its line) is decoded in one pass; any other goes through the
// pair-by-pair reading, which names the fault.
ImageFault ImageLoader::ReadDataRecord(size_t& decodedCount) {
    const uint8_t* digits = text_.data() + cursor_;
    const size_t available = text_.size() - cursor_;
    uint32_t countSum = 0;
    if (available >= 2 && DecodeHexDigits(digits, 1, record_.data(), countSum)) {
        const size_t bytes = size_t{record_[0]} + 1;  // the byte count itself, then what it counts
        const size_t end = 2 * bytes;
        const bool endsLine =
            end < available && (digits[end] == '\n' ||
                                (digits[end] == '\r' && end + 1 < available && digits[end + 1] == '\n'));
        uint32_t restSum = 0;
        if (endsLine && DecodeHexDigits(digits + 2, bytes - 1, record_.data() + 1, restSum)) {
            cursor_ += end;
            decodedCount = bytes;
            return CheckDataRecord(std::span(record_).first(decodedCount), countSum + restSum);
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

bool ImageLoader::SkipSeparators() {
    for (;;) {
        while (cursor_ < text_.size() && IsSeparator(text_[cursor_])) {
            if (text_[cursor_] == '\n') ++line_;
            ++cursor_;
        }
        if (cursor_ < text_.size() || atEnd_) return true;
        if (!EnsureAhead(kRecordLookahead)) return false;
    }
}

// A header record is skipped whatever it holds: up to the next "S", or to the end of the text.
bool ImageLoader::SkipToNextRecordLetter() {
    for (;;) {
        while (cursor_ < text_.size() && text_[cursor_] != 'S') {
            if (text_[cursor_] == '\n') ++line_;
            ++cursor_;
        }
        if (cursor_ < text_.size() || atEnd_) return true;
        if (!EnsureAhead(kRecordLookahead)) return false;
    }
}

int ImageLoader::Fail(ImageFault fault, int systemError) {
    error_.fault = fault;
    error_.systemError = systemError;
    return 1;
}

}  // namespace qr5820
