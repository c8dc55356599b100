#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qr5820::virtual_radio {

// Misbehaviours the radio can be told to show, so that the updater's error paths can be driven.
enum class Fault {
    kNoSyn,            // never answers the entry command
    kNoEntryAck,       // SYN, but no ACK at 19200
    kIdentityNoAck,    // identity record and seed, but no answer to the 0x06 after them
    kWrongModel,       // model record byte 7 changed
    kBootSilent,       // no answer to 0x40
    kFwInfoSilent,     // no answer to 0x50
    kSpeedNak,         // 0x15 to 0x0B, no switch
    kSpeedNoConfirm,   // switches, answers neither confirmation
    kSpeedOneConfirm,  // answers the first confirmation only
    kEraseNak,         // 0x15 for the erase of sector ARG
    kBlockNak,         // 0x15 for the ARGth block of the session
    kBlockSilent,      // no answer for the ARGth block
    kHangupAtBlock,    // at the ARGth block the radio closes the line and exits
    kGarbleAtBlock,    // the ARGth block answered with 0x07
    kVerifyNak,        // 0x15 to 0xF3 whatever the sum
    kFinishNak,        // 0x15 to 0x5B
    kEndNak,           // 0x15 to 0x45 (the session still ends)
};

// The faults chosen on the command line.
class FaultSet {
public:
    // Adds "NAME" or "NAME=ARG"; on an unknown name or a bad argument returns false with a message.
    bool Add(std::string_view text, std::string& error);

    // For faults without an argument.
    bool Has(Fault fault) const;

    // For faults that name a sector or a block number (blocks count from 1 in each session).
    bool Has(Fault fault, std::uint32_t argument) const;

private:
    std::set<std::pair<Fault, std::uint32_t>> active_;
};

// Adds the faults named in a file, one NAME[=ARG] a line (blank lines skipped). A missing file adds
// nothing and is no error; on a bad line returns false with a message naming it.
bool AddFaultsFromFile(const std::string& path, FaultSet& faults, std::string& error);

// The range a fault's argument may take, and how the help names it.
struct FaultArgument {
    std::string_view name;  // "SECTOR", "N"
    std::uint32_t first;
    std::uint32_t last;
    std::string_view range;  // said when a value falls outside
};

// One fault as the command line names it. The parser and the help both read this table, so that a fault
// cannot be accepted without being explained.
struct FaultRow {
    Fault fault;
    std::string_view name;
    const FaultArgument* argument;  // nullptr: the fault takes none
    std::string_view meaning;
};

std::span<const FaultRow> FaultTable();

// "NAME" or "NAME=ARG", as the help shows it: "block-nak=N".
std::string FaultUsage(const FaultRow& row);

// The faults with their argument and meaning, one a line, for the help text.
std::string FaultsHelp();

}  // namespace qr5820::virtual_radio
