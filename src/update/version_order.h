#pragma once
// Which of two firmware versions is the later, as a person reads them: "V1.00.10" comes after "V1.00.9".
// The type letter in front names the firmware's kind (N, D, V), not its age, and is left out; the numbers
// between the dots compare by value, a missing number as 0. Whether two versions are the same record is
// another question (the Write's own checks compare the bytes).

#include <compare>
#include <string_view>

namespace qr5820 {

std::strong_ordering CompareVersions(std::string_view a, std::string_view b);

}  // namespace qr5820
