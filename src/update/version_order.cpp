#include "update/version_order.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace qr5820 {
namespace {

constexpr uint8_t kPadErased = 0xFF;
constexpr uint8_t kPadZero = 0x00;

// The numbers of a version, or nothing when it is none.
std::optional<std::vector<unsigned long>> Numbers(std::span<const uint8_t> version) {
    size_t end = 0;
    while (end < version.size() && version[end] != kPadZero && version[end] != kPadErased) ++end;
    size_t at = end > 0 && std::isalpha(version[0]) ? 1 : 0;
    std::vector<unsigned long> numbers;
    while (at < end) {
        if (!std::isdigit(version[at])) return std::nullopt;
        unsigned long number = 0;
        for (; at < end && std::isdigit(version[at]); ++at) number = std::min(number * 10 + (version[at] - '0'), 99999999UL);
        numbers.push_back(number);
        if (at < end && version[at++] != '.') return std::nullopt;
        if (at == end && version[at - 1] == '.') return std::nullopt;  // a dot with no number after it
    }
    if (numbers.empty()) return std::nullopt;
    return numbers;
}

}  // namespace

VersionOrder CompareVersions(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    auto left = Numbers(a), right = Numbers(b);
    if (!left || !right) return VersionOrder::Unordered;
    // A missing field counts as 0: "V1.1" is "V1.1.0".
    const size_t fields = std::max(left->size(), right->size());
    left->resize(fields);
    right->resize(fields);
    if (*left < *right) return VersionOrder::Earlier;
    if (*left > *right) return VersionOrder::Later;
    return VersionOrder::Same;
}

}  // namespace qr5820
