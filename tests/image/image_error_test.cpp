/*
 * Checks ImageErrorText on three errors. A nonzero line number follows the source name, a zero
 * line leaves it out, and a nonzero system error appends the standard message for that errno.
 */
#include "image/image_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qr5820 {
namespace {

TEST(ImageErrorText, NamesTheSourceTheLineAndTheReason) {
    const struct {
        ImageError error;
        std::string text;
    } cases[] = {
        {{ImageFault::kChecksumMismatch, 12, 0}, "fw.srec:12: record checksum mismatch"},
        {{ImageFault::kCannotReadFile, 0, ENOENT}, "fw.srec: cannot read the file: No such file or directory"},
        {{ImageFault::kBootSignatureMismatch, 0, 0}, "fw.srec: boot signature block lacks the model signature"},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageErrorText(c.error, "fw.srec"), c.text);
}

}  // namespace
}  // namespace qr5820
