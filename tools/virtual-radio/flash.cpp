/*
 * Models the radio's 1 MiB flash as a byte vector offset by kFlashBase. A fixed sector table
 * drives Erase and FindSector. Program accepts a write only onto erased bytes and never writes
 * part of a request. Sum and At read the flash back. Load and Save move the whole image to and
 * from a raw file.
 */
#include "virtual-radio/flash.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qr5820::virtual_radio {
namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kKiB = 1024;

// The STM32F4 layout: four small sectors, one medium, seven large.
// number  address     size        realtime erase
constexpr FlashSector kSectors[] = {
    {0,  0x08000000, 16 * kKiB,  milliseconds{250}},
    {1,  0x08004000, 16 * kKiB,  milliseconds{250}},
    {2,  0x08008000, 16 * kKiB,  milliseconds{250}},
    {3,  0x0800C000, 16 * kKiB,  milliseconds{250}},
    {4,  0x08010000, 64 * kKiB,  milliseconds{550}},
    {5,  0x08020000, 128 * kKiB, milliseconds{1000}},
    {6,  0x08040000, 128 * kKiB, milliseconds{1000}},
    {7,  0x08060000, 128 * kKiB, milliseconds{1000}},
    {8,  0x08080000, 128 * kKiB, milliseconds{1000}},
    {9,  0x080A0000, 128 * kKiB, milliseconds{1000}},
    {10, 0x080C0000, 128 * kKiB, milliseconds{1000}},
    {11, 0x080E0000, 128 * kKiB, milliseconds{1000}},
};

// True when [address, address + length) lies inside the flash; computed wide so that no sum wraps.
bool InsideFlash(std::uint64_t address, std::uint64_t length) {
    // Worked in 64 bits: address 0x080FFF80 with length 128 ends at exactly 0x08100000 = base +
    // size and is inside, and a 32-bit overflow cannot wrap past the check.
    return address >= kFlashBase && address + length <= std::uint64_t{kFlashBase} + kFlashSize;
}

}  // namespace

std::span<const FlashSector> FlashSectors() { return kSectors; }

// A linear search; any number outside 0 to 11 gives nullptr.
const FlashSector* FindSector(int number) {
    for (const FlashSector& sector : kSectors) {
        if (sector.number == number) return &sector;
    }
    return nullptr;
}

std::string_view Describe(ProgramStatus status) {
    switch (status) {
        case ProgramStatus::kOk: return "ok";
        case ProgramStatus::kBadLength: return "bad length";
        case ProgramStatus::kOutsideFlash: return "outside flash";
        case ProgramStatus::kNotErased: return "not erased";
    }
    // Reached only for a value that is none of the enumerators.
    return "unknown";
}

Flash::Flash() : bytes_(kFlashSize, kErasedByte) {}

bool Flash::Erase(int sector) {
    const FlashSector* found = FindSector(sector);
    if (found == nullptr) return false;
    // For example, sector 5 starts at offset 0x20000 and fills 128 KiB from there.
    auto start = bytes_.begin() + (found->address - kFlashBase);
    std::fill(start, start + found->size, kErasedByte);
    return true;
}

ProgramStatus Flash::Program(std::uint32_t address, std::span<const std::uint8_t> data) {
    // The length is checked before the range, so an empty or oversized request at a bad address
    // reports kBadLength.
    if (data.empty() || data.size() > kMaxProgramLength) return ProgramStatus::kBadLength;
    if (!InsideFlash(address, data.size())) return ProgramStatus::kOutsideFlash;
    auto target = bytes_.begin() + (address - kFlashBase);
    // Any target byte other than 0xFF refuses the whole request, even when the data equals what is
    // already there, so programming the same place twice fails without an erase.
    bool erased = std::all_of(target, target + data.size(), [](std::uint8_t b) { return b == kErasedByte; });
    if (!erased) return ProgramStatus::kNotErased;
    std::copy(data.begin(), data.end(), target);
    return ProgramStatus::kOk;
}

std::optional<std::uint16_t> Flash::Sum(std::uint32_t first, std::uint32_t last) const {
    // The length is computed in 64 bits so that last = 0xFFFFFFFF cannot wrap; first == last sums
    // one byte.
    if (last < first || !InsideFlash(first, std::uint64_t{last} - first + 1)) return std::nullopt;
    std::uint32_t sum = 0;
    // 1 MiB of 0xFF sums to 267,386,880, well inside 32 bits, so only the final cast drops the
    // high bits. For example, two 0xFF bytes give 0x01FE.
    for (std::uint32_t address = first; address <= last; ++address) sum += bytes_[address - kFlashBase];
    return static_cast<std::uint16_t>(sum);
}

std::uint8_t Flash::At(std::uint32_t address) const {
    if (!InsideFlash(address, 1)) throw std::out_of_range("flash address outside 0x08000000..0x080FFFFF");
    return bytes_[address - kFlashBase];
}

bool Flash::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the flash image " + path;
        return false;
    }
    // The buffer is prefilled with 0xFF so a short file leaves the rest erased. bytes_ changes
    // only on success.
    std::vector<std::uint8_t> loaded(kFlashSize, kErasedByte);
    in.read(reinterpret_cast<char*>(loaded.data()), kFlashSize);
    // A short read sets eof and fail but not bad, so shorter files pass this check.
    if (in.bad()) {
        error = "cannot read the flash image " + path;
        return false;
    }
    // A file of exactly 1 MiB is accepted; only a byte beyond it is refused.
    if (in.gcount() == static_cast<std::streamsize>(kFlashSize) && in.peek() != std::ifstream::traits_type::eof()) {
        error = "the flash image " + path + " is longer than the flash (1 MiB)";
        return false;
    }
    bytes_ = std::move(loaded);
    return true;
}

bool Flash::Save(const std::string& path, std::string& error) const {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        // Closing before the check makes flush errors count as write failures.
        out.close();
        if (!out) {
            error = "cannot write the flash dump " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The dump is complete under the .tmp name before the rename, so a failed write never leaves a
    // partial dump under path.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename the flash dump to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace qr5820::virtual_radio
