#include "image/hex_digits.h"

#include <array>
#include <bit>
#include <cstring>

namespace qr5820 {
namespace {

// Sixteen digits are decoded at once as one vector (the compiler's vector extensions: SSE2 on
// x86-64). Their pairs are read as little-endian 16-bit lanes.
static_assert(std::endian::native == std::endian::little, "the digit decoding assumes a little-endian machine");

using Chars = uint8_t __attribute__((vector_size(16)));
using Pairs = uint16_t __attribute__((vector_size(16)));
using Halves = uint64_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

constexpr size_t kVectorDigits = 16;
constexpr size_t kVectorBytes = kVectorDigits / 2;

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

// Sixteen digits to eight bytes, also kept as 16-bit lanes in values; false when any character is
// no digit.
bool DecodeSixteenDigits(const uint8_t* digits, uint8_t* out, Pairs& values) {
    Chars chars;
    std::memcpy(&chars, digits, sizeof chars);
    const Chars folded = chars | 0x20;  // 'A'..'F' to 'a'..'f'
    const Chars digit = reinterpret_cast<Chars>((chars >= '0') & (chars <= '9'));
    const Chars letter = reinterpret_cast<Chars>((folded >= 'a') & (folded <= 'f'));
    const Halves valid = reinterpret_cast<Halves>(digit | letter);
    if ((valid[0] & valid[1]) != ~uint64_t{0}) return false;
    // '0'..'9' carry their value in the low four bits, 'A'..'F' and 'a'..'f' their value less 9.
    const Pairs nibbles = reinterpret_cast<Pairs>((chars & 0x0F) + (letter & 9));
    values = (nibbles & 0xFF) << 4 | nibbles >> 8;
    const Bytes bytes = __builtin_convertvector(values, Bytes);
    std::memcpy(out, &bytes, sizeof bytes);
    return true;
}

// Steps whose lanes may be added up before they are folded: four lanes of 32 x 255 stay below 2^16.
constexpr int kStepsPerFold = 32;

// The sum of the eight lanes.
uint32_t LaneSum(Pairs lanes) {
    const Halves halves = reinterpret_cast<Halves>(lanes);
    constexpr uint64_t kAddLanes = 0x0001000100010001;  // the top lane of the product is the sum of four
    return static_cast<uint32_t>((halves[0] * kAddLanes) >> 48) +
           static_cast<uint32_t>((halves[1] * kAddLanes) >> 48);
}

}  // namespace

uint8_t HexNibble(uint8_t c) { return kNibble[c]; }

bool DecodeHexDigits(const uint8_t* digits, size_t byteCount, uint8_t* out, uint32_t& sum) {
    sum = 0;
    if (byteCount >= kVectorBytes) {
        Pairs lanes{};
        Pairs values;
        int steps = 0;
        size_t done = 0;
        for (; done + kVectorBytes <= byteCount; done += kVectorBytes) {
            if (!DecodeSixteenDigits(digits + 2 * done, out + done, values)) return false;
            lanes += values;
            if (++steps == kStepsPerFold) {
                sum += LaneSum(lanes);
                lanes = Pairs{};
                steps = 0;
            }
        }
        if (done < byteCount) {
            // The last step overlaps the one before it; its lanes counted already are left out.
            const size_t last = byteCount - kVectorBytes;
            if (!DecodeSixteenDigits(digits + 2 * last, out + last, values)) return false;
            constexpr Pairs kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
            const auto overlap = static_cast<uint16_t>(done - last);
            lanes += values & reinterpret_cast<Pairs>(kLaneIndex >= overlap);
        }
        sum += LaneSum(lanes);
        return true;
    }
    uint8_t invalid = 0;
    for (size_t i = 0; i < byteCount; ++i) {
        const uint8_t high = kNibble[digits[2 * i]], low = kNibble[digits[2 * i + 1]];
        invalid |= high | low;  // kNotHex has bits that no digit's value has
        out[i] = static_cast<uint8_t>(high << 4 | low);
        sum += out[i];
    }
    return (invalid & 0xF0) == 0;
}

}  // namespace qr5820
