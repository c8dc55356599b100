/*
 * Turns an ImageError into one line of text: the source name, the record line when there is one,
 * the fixed wording of the fault, and the system's reason when a read failed.
 */
#include "image/image_error.h"

#include <cstring>

namespace qr5820 {
namespace {

// Each fault maps to a string literal, so the returned pointer lives for the whole program and
// needs no freeing.
const char* FaultText(ImageFault fault) {
    switch (fault) {
        // fault                                  text
        case ImageFault::kNone:                   return "no error";
        case ImageFault::kCannotReadFile:         return "cannot read the file";
        case ImageFault::kFileTooLarge:           return "file is far larger than any firmware for this radio";
        case ImageFault::kNoEmbeddedFirmware:     return "this program carries no embedded firmware";
        case ImageFault::kUnsupportedRecord:      return "record type is not S0, S3 or S7";
        case ImageFault::kMissingEndRecord:       return "text ends before the S7 end record";
        case ImageFault::kBadHexDigit:            return "character that is not a hexadecimal digit";
        case ImageFault::kOddDigitCount:          return "odd number of hexadecimal digits";
        case ImageFault::kByteCountTooSmall:      return "byte count missing or below 5";
        case ImageFault::kByteCountMismatch:      return "byte count does not match the record length";
        case ImageFault::kChecksumMismatch:       return "record checksum mismatch";
        case ImageFault::kAddressOutOfRange:      return "data address outside 0x08000000..0x080FFFFF";
        case ImageFault::kMainSignatureMismatch:  return "main signature block lacks the model signature";
        case ImageFault::kBootSignatureMismatch:  return "boot signature block lacks the model signature";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer, since
    // every named case returns.
    return "unknown fault";
}

}  // namespace

std::string ImageErrorText(const ImageError& error, std::string_view sourceName) {
    std::string text(sourceName);
    if (error.line != 0) text += ":" + std::to_string(error.line);
    text += ": ";
    text += FaultText(error.fault);
    if (error.systemError != 0) {
        text += ": ";
        text += std::strerror(error.systemError);
    }
    return text;
}

}  // namespace qr5820
