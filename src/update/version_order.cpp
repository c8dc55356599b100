#include "update/version_order.h"

#include <cctype>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

// The runs of digits after the type letter, each without its leading zeros ("V1.00.10" -> 1, "", 10).
std::vector<std::string_view> Numbers(std::string_view version) {
    std::vector<std::string_view> numbers;
    size_t i = 0;
    while (i < version.size() && !std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
    while (i < version.size()) {
        const size_t start = i;
        while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
        std::string_view number = version.substr(start, i - start);
        while (!number.empty() && number.front() == '0') number.remove_prefix(1);
        numbers.push_back(number);
        while (i < version.size() && !std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
    }
    return numbers;
}

// Two numbers as digit texts without leading zeros: the longer is the larger, else the digits decide.
std::strong_ordering CompareNumbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering CompareVersions(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> left = Numbers(a);
    const std::vector<std::string_view> right = Numbers(b);
    for (size_t i = 0; i < left.size() || i < right.size(); ++i) {
        const std::string_view x = i < left.size() ? left[i] : std::string_view();
        const std::string_view y = i < right.size() ? right[i] : std::string_view();
        if (const auto order = CompareNumbers(x, y); order != 0) return order;
    }
    return std::strong_ordering::equal;
}

}  // namespace qr5820
