/*
 * Converts Latin-1 bytes to UTF-8 text, one byte at a time; bytes below 0x80 pass through
 * unchanged.
 */
#include "desktop/shown_text.h"

namespace qr5820::desktop {

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Every other byte becomes two bytes, so 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace qr5820::desktop
