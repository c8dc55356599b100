/*
 * Converts record kinds and outcomes to and from their stored names through two lookup tables, and
 * makes random record ids. Lookups are linear scans: an unlisted value yields "?" and an unknown
 * name yields no value.
 */
#include "history/history_record.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

namespace qr5820 {
namespace {

// The names as the file, a server and JSON spell them; they never change once written.
constexpr std::array<std::pair<RecordKind, const char*>, 3> kKindNames{{
    {RecordKind::Write,   "write"},
    {RecordKind::Info,    "info"},
    {RecordKind::Refusal, "refusal"},
}};

constexpr std::array<std::pair<RecordOutcome, const char*>, 7> kOutcomeNames{{
    {RecordOutcome::Running,     "running"},
    {RecordOutcome::Completed,   "completed"},
    {RecordOutcome::Failed,      "failed"},
    {RecordOutcome::Canceled,    "canceled"},
    {RecordOutcome::Abandoned,   "abandoned"},
    {RecordOutcome::Refused,     "refused"},
    {RecordOutcome::Interrupted, "interrupted"},
}};

template <typename Value, size_t N>
const char* NameIn(const std::array<std::pair<Value, const char*>, N>& table, Value value) {
    for (const auto& [entry, name] : table) {
        if (entry == value) return name;
    }
    return "?";
}

template <typename Value, size_t N>
std::optional<Value> ValueIn(const std::array<std::pair<Value, const char*>, N>& table, const std::string& name) {
    for (const auto& [entry, entryName] : table) {
        // Matching is exact and case-sensitive: "Completed" finds nothing.
        if (name == entryName) return entry;
    }
    return std::nullopt;
}

}  // namespace

const char* RecordKindName(RecordKind kind) { return NameIn(kKindNames, kind); }
const char* RecordOutcomeName(RecordOutcome outcome) { return NameIn(kOutcomeNames, outcome); }
std::optional<RecordKind> RecordKindNamed(const std::string& name) { return ValueIn(kKindNames, name); }
std::optional<RecordOutcome> RecordOutcomeNamed(const std::string& name) { return ValueIn(kOutcomeNames, name); }

std::string NewRecordId() {
    // One generator for the process, seeded from the system's entropy; ids are made from any thread.
    static std::mutex guard;
    // Built once, on the first call; eight entropy words seed the 64-bit generator's state.
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    uint64_t high, low;
    {
        // The generator is shared by every thread, so both draws happen under the lock.
        std::lock_guard lock(guard);
        high = generator();
        low = generator();
    }
    // Bits 12 to 15 of high are the third group's leading hex digit, forced to 4.
    high = (high & ~0xF000ull) | 0x4000ull;                                // version 4
    // The top two bits of low become 10, so the fourth group starts with 8, 9, a or b.
    low = (low & ~0xC000000000000000ull) | 0x8000000000000000ull;        // the RFC 4122 variant
    char text[37];
    // Groups of 8, 4, 4, 4 and 12 hex digits plus four dashes fill 36 characters; the 37th holds
    // the NUL.
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32), static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF), static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace qr5820
