// SHA-256 against the standard's examples and digests of an independent implementation, around every padding
// boundary, fed whole and in uneven pieces.

#include "image/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr5820 {
namespace {

// Inputs of one repeated character, sized to land on either side of the padding boundaries.
std::vector<uint8_t> Repeated(char c, size_t count) { return std::vector<uint8_t>(count, static_cast<uint8_t>(c)); }

// Copies the characters only, without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct Vector {
    const char* name;
    std::vector<uint8_t> input;
    const char* digest;
};

// Forty rounds of 0 to 255 make 10240 bytes, exactly 160 blocks of 64 bytes, with every byte value
// present.
std::vector<Vector> Vectors() {
    std::vector<uint8_t> counting;
    for (int round = 0; round < 40; ++round)
        for (int value = 0; value < 256; ++value) counting.push_back(static_cast<uint8_t>(value));
    // 55 bytes is the longest message whose 0x80 byte and 8-byte length still fit in one 64-byte
    // block, so 56 needs a second block. 63 and 64 sit at the block's end, and 119 is the same
    // edge one block later.
    return {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two_blocks", Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a55", Repeated('a', 55), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"a56", Repeated('a', 56), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"a63", Repeated('a', 63), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"a64", Repeated('a', 64), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a119", Repeated('a', 119), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"a_million", Repeated('a', 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"every_byte_value", counting, "e96760a87768717bcebcfd25ddc7d46b4dbc95a4b0014def080c08539f7d90d0"},
    };
}

TEST(Sha256, KnownDigestsWholeAndInPieces) {
    for (const Vector& v : Vectors()) {
        EXPECT_EQ(Sha256Hex(v.input), v.digest) << v.name;
        // Pieces of 1, 7, 63, 64, 65 ... bytes cross the 64-byte blocks at every offset.
        for (size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u}) {
            Sha256 sha;
            // The last piece is whatever remains: a119 in pieces of 64 is 64 then 55 bytes. The
            // empty input adds nothing before HexDigest.
            for (size_t at = 0; at < v.input.size(); at += piece)
                sha.Add(std::span(v.input).subspan(at, std::min(piece, v.input.size() - at)));
            EXPECT_EQ(sha.HexDigest(), v.digest) << v.name << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace qr5820
