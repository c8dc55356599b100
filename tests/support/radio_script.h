#pragma once
// The answers of a cooperative radio to one whole Write, as a FakeSerialLine script, with the place
// of every answer by name so that a test can spoil one of them.

#include "update/updater_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qr5820::test {

struct RadioScript {
    std::vector<uint8_t> bytes;
    // Name of each answer ("syn", "identity", "erase 11", "block 0", "verify", "end", ...) and the
    // offset of its length byte in bytes.
    std::vector<std::pair<std::string, size_t>> answers;

    size_t OffsetOf(const std::string& name) const;
};

// The seed that LoaderLink takes from a SimulatedClock (59:59).
constexpr uint8_t kSimulatedClockSeed = 118;

// The boot version the scripted radio reports: the state's own, or another, so that a Write with the
// boot check on also replaces the boot program.
enum class RadioBootVersion { Same, Other };

// Every answer of a Write of state's block lists at its high speed code, entry at the first trial
// speed, all confirmations answered OK.
RadioScript GoodSessionScript(const UpdaterState& state, RadioBootVersion radioBoot);

}  // namespace qr5820::test
