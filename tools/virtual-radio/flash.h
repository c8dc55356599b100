#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qr5820::virtual_radio {

constexpr std::uint32_t kFlashBase = 0x08000000;
constexpr std::uint32_t kFlashSize = 0x100000;
constexpr std::uint8_t kErasedByte = 0xFF;
constexpr std::size_t kMaxProgramLength = 128;

// One erasable sector of the radio's flash.
struct FlashSector {
    int number;
    std::uint32_t address;
    std::uint32_t size;
    std::chrono::milliseconds eraseTime;  // what an erase costs in realtime mode
};

// The sector of that number, or nullptr when the flash has none.
const FlashSector* FindSector(int number);

// Every sector, in address order.
std::span<const FlashSector> FlashSectors();

enum class ProgramStatus { kOk, kBadLength, kOutsideFlash, kNotErased };

// Why a program request was refused, in a few words ("not erased").
std::string_view Describe(ProgramStatus status);

// The radio's 1 MiB flash at 0x08000000..0x080FFFFF with its erase and program rules.
class Flash {
public:
    Flash();  // all erased

    // Sets every byte of the sector to 0xFF; false when there is no such sector.
    bool Erase(int sector);

    // Writes 1..128 bytes at `address`; every target byte must be inside the flash and erased.
    // Nothing is written unless the whole request is accepted.
    ProgramStatus Program(std::uint32_t address, std::span<const std::uint8_t> data);

    // Sum of the bytes first..last (inclusive) modulo 0x10000; nothing when the range is empty or leaves the flash.
    std::optional<std::uint16_t> Sum(std::uint32_t first, std::uint32_t last) const;

    // The byte at a flash address; the address must be inside the flash.
    std::uint8_t At(std::uint32_t address) const;

    // Fills the flash from a raw image: a shorter file fills the start, the rest stays erased.
    bool Load(const std::string& path, std::string& error);

    // Writes the whole flash as raw bytes, through a temporary file renamed into place.
    bool Save(const std::string& path, std::string& error) const;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qr5820::virtual_radio
