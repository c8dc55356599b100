#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qr5820::virtual_radio {

// The loader's entry command: "GFTWOT" and two bytes.
constexpr std::array<std::uint8_t, 8> kEntryCommand = {0x47, 0x46, 0x54, 0x57, 0x4F, 0x54, 0x91, 0x13};

// Finds the entry command in a byte stream, whatever came before it.
class EntryMatcher {
public:
    // Takes the next byte; when it completes the entry command, the arrival time of the command's first byte.
    std::optional<std::int64_t> Feed(std::uint8_t byte, std::int64_t arrivalMs);

private:
    struct Heard {
        std::uint8_t value;
        std::int64_t arrivalMs;
    };

    std::array<Heard, kEntryCommand.size()> window_{};  // the last bytes, oldest at `next_`
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace qr5820::virtual_radio
