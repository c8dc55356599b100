#pragma once
// Median and worst of a set of round-trip times in milliseconds.

#include <algorithm>
#include <optional>
#include <vector>

namespace qr5820 {

// The middle value (the mean of the two middle ones for an even count); nothing for no times.
inline std::optional<double> MedianMs(std::vector<double> ms) {
    if (ms.empty()) return std::nullopt;
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    return ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
}

inline std::optional<double> WorstMs(const std::vector<double>& ms) {
    if (ms.empty()) return std::nullopt;
    return *std::max_element(ms.begin(), ms.end());
}

}  // namespace qr5820
