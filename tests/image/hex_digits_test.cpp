#include "image/hex_digits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

std::optional<int> DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Decodes text as the reader would and compares with a digit-by-digit decoding of the same text.
void ExpectDecodesLikeDigitByDigit(const std::string& text) {
    const size_t byteCount = text.size() / 2;
    std::vector<uint8_t> expected(byteCount);
    uint32_t expectedSum = 0;
    bool valid = true;
    for (size_t i = 0; i < byteCount; ++i) {
        const auto high = DigitValue(text[2 * i]), low = DigitValue(text[2 * i + 1]);
        if (!high || !low) {
            valid = false;
            break;
        }
        expected[i] = static_cast<uint8_t>(*high * 16 + *low);
        expectedSum += expected[i];
    }
    std::vector<uint8_t> out(byteCount);
    uint32_t sum = 0;
    const bool decoded = DecodeHexDigits(reinterpret_cast<const uint8_t*>(text.data()), byteCount, out.data(), sum);
    ASSERT_EQ(decoded, valid) << text;
    if (!valid) return;
    EXPECT_EQ(out, expected) << text;
    EXPECT_EQ(sum, expectedSum) << text;
}

TEST(HexNibble, EveryCharacter) {
    for (int c = 0; c < 256; ++c) {
        const auto value = DigitValue(static_cast<unsigned char>(c));
        EXPECT_EQ(HexNibble(static_cast<uint8_t>(c)), value ? *value : kNotHex) << c;
    }
}

// Every character in every place of a whole-vector step, of an overlapping last step and of the
// digit-by-digit path taken by short runs.
TEST(DecodeHexDigits, EveryCharacterInEveryPlace) {
    for (const size_t byteCount : {3u, 8u, 11u}) {
        for (size_t place = 0; place < 2 * byteCount; ++place) {
            for (int c = 0; c < 256; ++c) {
                std::string text(2 * byteCount, '7');
                text[place] = static_cast<char>(c);
                ExpectDecodesLikeDigitByDigit(text);
            }
        }
    }
}

// Lengths from one byte to past a full record, in both cases of letters, with the sums of long runs.
TEST(DecodeHexDigits, RunsOfEveryLength) {
    std::mt19937 random(5820);
    const std::string digits = "0123456789abcdefABCDEF";
    for (size_t byteCount = 1; byteCount <= 300; ++byteCount) {
        std::string text(2 * byteCount, '0');
        for (char& c : text) c = digits[random() % digits.size()];
        ExpectDecodesLikeDigitByDigit(text);
        ExpectDecodesLikeDigitByDigit(std::string(2 * byteCount, 'F'));  // the largest lane sums
    }
}

}  // namespace
}  // namespace qr5820
