#pragma once
// Fills the FirmwareImage from S-record text: the program's embedded firmware (scrambled) or a user's file.

#include "image/firmware_image.h"
#include "image/image_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qr5820 {

class ImageLoader {
public:
    // Resets every byte of the image to 0xFF. embeddedFirmware is the scrambled S-record text that
    // the program carries; empty when it carries none.
    explicit ImageLoader(FirmwareImage& image, std::span<const uint8_t> embeddedFirmware = {});
    virtual ~ImageLoader() = default;

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Both read the S-record text and store its data records: the user's file at path, or the
    // embedded firmware. 0 when the text was read up to its S7 record, 1 otherwise (see LastError).
    int LoadFile(const std::string& path);
    int LoadEmbedded();

    // Why the last load returned 1.
    const ImageError& LastError() const { return error_; }

    // The 16-bit running-key XOR of the embedded text; its own inverse, so it also scrambles.
    // A final odd byte is left as it is.
    static void Descramble(std::span<uint8_t> buffer);

    // One byte from two hexadecimal digits; a non-digit gives 0 in the high place and 0 for the
    // whole byte in the low place.
    static uint8_t HexByte(char high, char low);

private:
    // A byte count of 255 means 256 decoded bytes with the count itself.
    static constexpr size_t kMaxRecordBytes = 256;

    // Forgets the last source and its error.
    void Restart();
    // Puts the source's first text in the window; 0, or 1 with LastError set.
    int OpenFile(const std::string& path);
    int OpenEmbedded();
    int ParseRecords();
    ImageFault ReadDataRecord(size_t& decodedCount);
    ImageFault ReadDataRecordByPairs(size_t& decodedCount);
    int StoreRecord(std::span<const uint8_t> decoded);

    // Makes at least `bytes` of text available from the cursor on, or all that is left of the source.
    // False (and LastError set) when the file cannot be read.
    bool EnsureAhead(size_t bytes);

    // Both move the cursor on, reading more of the file as needed; false only when it cannot be read.
    bool SkipSeparators();
    bool SkipToNextRecordLetter();
    int Fail(ImageFault fault, int systemError = 0);

    FirmwareImage& image_;
    std::span<const uint8_t> embeddedFirmware_;
    // The text is read through a window: the whole descrambled embedded firmware, or a stretch of a
    // user's file that is moved on as the reading goes, so a file is read once and never held whole.
    std::vector<uint8_t> window_;
    std::span<const uint8_t> text_;  // the filled part of the window; cursor_ points into it
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    uint64_t fileBytesRead_ = 0;
    bool atEnd_ = true;  // text_ ends where the source ends
    size_t cursor_ = 0;
    uint32_t line_ = 1;
    ImageError error_;
    std::array<uint8_t, kMaxRecordBytes> record_{};
};

}  // namespace qr5820
