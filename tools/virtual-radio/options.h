#pragma once

#include "virtual-radio/faults.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace qr5820::virtual_radio {

using Record16 = std::array<std::uint8_t, 16>;

// Loopback mode: the radio's cable in a loopback plug. Every byte goes back as it came, at whatever line
// settings the other end has set; no loader answers.
struct LoopbackOptions {
    bool enabled = false;
    unsigned delayMs = 0;          // once per burst of bytes, as a USB adapter's latency timer holds them
    double damageRate = 0;         // chance that a byte comes back with one bit changed
    unsigned damageAboveBaud = 0;  // bytes are damaged only while the other end runs faster than this
    bool twice = false;            // every burst goes back twice, as when something else on the line echoes too
};

// A bench of radios: the adapter's by-path link, and a hand that makes radios arrive, leave, or pulls the cable.
struct BenchOptions {
    std::string linkPath;     // --link: a symlink to the device, made at start and removed at exit
    std::string controlPath;  // --control: the FIFO of bench commands
    bool absent = false;      // --absent: start with the radio away until `arrive`
};

// Everything the command line chooses.
struct RadioOptions {
    unsigned entryBaud = 38400;  // where the loader answers the entry command (--entry-baud, --answer-speed)
    Record16 modelRecord{};   // identity bytes 0..15
    Record16 bootVersion{};   // answer to 0x40
    Record16 firmwareInfo{};  // answer to 0x50
    bool realtime = false;
    std::string dumpPath;
    std::string flashInPath;
    std::string transcriptPath;
    bool once = false;
    FaultSet faults;
    std::string faultFilePath;  // more faults, read again for each session
    LoopbackOptions loopback;
    BenchOptions bench;
};

enum class ParseOutcome { kRun, kHelpShown, kError };

// Fills `options` from the command line. The help text goes to `out`, errors to `err`.
ParseOutcome ParseOptions(int argc, const char* const* argv, RadioOptions& options, std::ostream& out,
                          std::ostream& err);

}  // namespace qr5820::virtual_radio
