// Text on its way to the server: valid UTF-8 stays byte for byte, anything else is marked, never refused.

#include "history/server/server_columns.h"

#include <gtest/gtest.h>

namespace qr5820 {
namespace {

struct TextCase {
    const char* name;
    std::string given;
    std::string sent;
};

const std::string kMark = "\xEF\xBF\xBD";

const TextCase kTexts[] = {
    {"ascii with controls", "a'b;\"c\n\t\x1b[0m", "a'b;\"c\n\t\x1b[0m"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB"},
    {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"nul", std::string("a\0b", 3), "a" + kMark + "b"},
    {"a stray continuation byte", "a\x80z", "a" + kMark + "z"},
    {"a lead byte cut short at the end", "ab\xE2\x82", "ab" + kMark + kMark},
    {"a lead byte before ascii", "\xC3z", kMark + "z"},
    {"overlong slash", "\xC0\xAF", kMark + kMark},
    {"overlong three bytes", "\xE0\x80\xAF", kMark + kMark + kMark},
    {"a surrogate", "\xED\xA0\x80", kMark + kMark + kMark},
    {"above U+10FFFF", "\xF4\x90\x80\x80", kMark + kMark + kMark + kMark},
    {"latin-1 file name", "/srv/fran\xE7" "ais.srec", "/srv/fran" + kMark + "ais.srec"},
};

TEST(ServerTextTest, ValidUtf8StaysAndEveryOtherByteIsMarked) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerText(c.given), c.sent);
    }
}

}  // namespace
}  // namespace qr5820
