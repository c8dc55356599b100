#pragma once
// Why an image preparation failed: a small closed set, the line of the bad record, and one text function.

#include <cstdint>
#include <string>
#include <string_view>

namespace qr5820 {

enum class ImageFault {
    kNone,
    kCannotReadFile,
    kFileTooLarge,
    kNoEmbeddedFirmware,
    kUnsupportedRecord,
    kMissingEndRecord,
    kBadHexDigit,
    kOddDigitCount,
    kByteCountTooSmall,
    kByteCountMismatch,
    kChecksumMismatch,
    kAddressOutOfRange,
    kMainSignatureMismatch,
    kBootSignatureMismatch,
};

struct ImageError {
    ImageFault fault = ImageFault::kNone;
    uint32_t line = 0;     // 1-based line of the bad record; 0 when no record is to blame
    int systemError = 0;   // errno of a failed file read
};

// "name:line: what" for a record, "name: what" otherwise, with the system's reason for a failed read.
std::string ImageErrorText(const ImageError& error, std::string_view sourceName);

}  // namespace qr5820
