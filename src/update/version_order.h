#pragma once
// The order of two firmware versions as people read them, wherever an order is shown or decided: the type
// letter in front is no part of it (a type change is a question of its own, and its letter case says
// nothing), and the numbers after it compare by value, field by field, so "V1.00.10" comes after
// "V1.00.9". Whether two versions are equal stays a comparison of their bytes.

#include <cstdint>
#include <span>

namespace qr5820 {

enum class VersionOrder {
    Earlier,    // a is older than b
    Same,       // the same numbers (the bytes may still differ: another letter, "1.0" for "1.00")
    Later,      // a is newer than b
    Unordered,  // either is no version (no digits, or other characters among them)
};

// a and b as the radio and the image hold them: a letter or not, then digits and dots, then padding (0x00 or
// 0xFF) to the end.
VersionOrder CompareVersions(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace qr5820
