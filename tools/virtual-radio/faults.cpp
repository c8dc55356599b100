/*
 * Faults are named by one table, kFaults, which both the parser and the help text read.
 * FaultSet::Add looks up the part before '=' in that table and checks any argument against the
 * row's range. It then stores the pair (fault, value), using 0 for faults without an argument, so
 * Has can test for an exact pair. AddFaultsFromFile feeds each non-blank line of a file through
 * Add, and FaultsHelp lays the table out in aligned columns.
 */
#include "virtual-radio/faults.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>

namespace qr5820::virtual_radio {
namespace {

// 0 to 11 are the sector numbers that flash.cpp's sector table defines.
constexpr FaultArgument kSector{"SECTOR", 0, 11, "sectors are 0 to 11"};
// Counted as a person counts the blocks sent in a session, the same number the transcript's block lines show.
constexpr FaultArgument kBlockNumber{"N", 1, std::numeric_limits<std::uint32_t>::max(), "blocks count from 1"};

// Rows appear in the help in this order. Add takes the first row whose name matches, so names must
// differ.
constexpr FaultRow kFaults[] = {
    {Fault::kNoSyn, "no-syn", nullptr, "never answers the entry command"},
    {Fault::kNoEntryAck, "no-entry-ack", nullptr, "SYN, but no ACK at 19200 (idle again at the entry baud)"},
    {Fault::kIdentityNoAck, "identity-no-ack", nullptr,
     "identity record and seed, but no answer to the 06 after them; no key"},
    {Fault::kWrongModel, "wrong-model", nullptr, "model record byte 7 changed (PZV7731A becomes PZV7731B)"},
    {Fault::kBootSilent, "boot-silent", nullptr, "no answer to the boot version command (40)"},
    {Fault::kFwInfoSilent, "fwinfo-silent", nullptr, "no answer to the firmware information command (50)"},
    {Fault::kSpeedNak, "speed-nak", nullptr, "NAK to the speed change (0B), no switch"},
    {Fault::kSpeedNoConfirm, "speed-no-confirm", nullptr, "switches speed, answers neither confirmation"},
    {Fault::kSpeedOneConfirm, "speed-one-confirm", nullptr, "switches speed, answers the first confirmation only"},
    {Fault::kEraseNak, "erase-nak", &kSector, "NAK to the erase of that sector (0 to 11)"},
    {Fault::kBlockNak, "block-nak", &kBlockNumber, "NAK to the Nth block of a session"},
    {Fault::kBlockSilent, "block-silent", &kBlockNumber, "no answer to the Nth block"},
    {Fault::kHangupAtBlock, "hangup-at-block", &kBlockNumber,
     "closes the line at the Nth block, writes the dump, exits with status 0"},
    {Fault::kGarbleAtBlock, "garble-at-block", &kBlockNumber, "answers the Nth block with 0x07"},
    {Fault::kVerifyNak, "verify-nak", nullptr, "NAK to the checksum verification (F3) whatever the sum"},
    {Fault::kFinishNak, "finish-nak", nullptr, "NAK to the finish command (5B)"},
    {Fault::kEndNak, "end-nak", nullptr, "NAK to the end command (45); the session still ends"},
};

// Plain decimal digits only: no sign, no blanks, no trailing text.
bool ParseDecimal(std::string_view text, std::uint32_t& value) {
    // from_chars accepts no sign or leading blanks and reports values above 2^32 - 1 as out of
    // range. Together with the end check, "12x" and "+3" are both refused.
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool FaultSet::Add(std::string_view text, std::string& error) {
    const std::size_t equals = text.find('=');
    // Without '=', equals is npos and name is the whole text. For example, "block-nak=3" gives the
    // name "block-nak" and the argument "3".
    const std::string_view name = text.substr(0, equals);
    for (const FaultRow& row : kFaults) {
        if (row.name != name) continue;
        if (row.argument == nullptr) {
            // Even an empty argument, as in "no-syn=", is refused.
            if (equals != std::string_view::npos) {
                error = "fault " + std::string(name) + " takes no argument";
                return false;
            }
            // Faults without an argument are stored with 0, the value the one-argument Has looks
            // up. Adding the same fault twice leaves the set unchanged.
            active_.emplace(row.fault, 0);
            return true;
        }
        const FaultArgument& argument = *row.argument;
        std::uint32_t value = 0;
        // "block-nak" and "block-nak=" both end here.
        if (equals == std::string_view::npos || !ParseDecimal(text.substr(equals + 1), value)) {
            error = "fault " + FaultUsage(row) + " needs a decimal " + std::string(argument.name);
            return false;
        }
        // For example, "erase-nak=12" is above 11 and "block-nak=0" is below 1; each is reported
        // with its row's range text.
        if (value < argument.first || value > argument.last) {
            error = "fault " + FaultUsage(row) + ": " + std::string(argument.range);
            return false;
        }
        // Several values of one fault may coexist, e.g. block-nak=2 and block-nak=5 both fire.
        active_.emplace(row.fault, value);
        return true;
    }
    error = "unknown fault name '" + std::string(name) + "'";
    return false;
}

bool FaultSet::Has(Fault fault) const { return active_.count({fault, 0}) != 0; }

// Only the exact pair matches: block-nak=3 is not found by Has(kBlockNak, 4).
bool FaultSet::Has(Fault fault, std::uint32_t argument) const { return active_.count({fault, argument}) != 0; }

std::span<const FaultRow> FaultTable() { return kFaults; }

std::string FaultUsage(const FaultRow& row) {
    std::string usage(row.name);
    if (row.argument != nullptr) usage += "=" + std::string(row.argument->name);
    return usage;
}

std::string FaultsHelp() {
    std::size_t width = 0;
    for (const FaultRow& row : kFaults) width = std::max(width, FaultUsage(row).size());
    std::string text;
    for (const FaultRow& row : kFaults) {
        const std::string usage = FaultUsage(row);
        // The padding is at least two blanks, so meanings start two columns past the longest
        // usage. With width 17, "no-syn" (6 characters) gets 13 blanks.
        text += "  " + usage + std::string(width + 2 - usage.size(), ' ') + std::string(row.meaning) + "\n";
    }
    return text +
           "Blocks count from 1 in each session, as the transcript's block lines do; a boot program sent in the\n"
           "same session counts on after the main blocks. A block hit by a block fault is not programmed.\n";
}

bool AddFaultsFromFile(const std::string& path, FaultSet& faults, std::string& error) {
    std::ifstream file(path);
    // Any failure to open is treated like a missing file, so an unreadable file also adds nothing.
    if (!file) return true;
    std::string line;
    // Numbering counts blank lines too, so the message points at the file's real line.
    for (int number = 1; std::getline(file, line); ++number) {
        // Other lines go to Add as they stand, so blanks or a CR around the text become part of
        // the name or argument.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string lineError;
        if (!faults.Add(line, lineError)) {
            error = path + ":" + std::to_string(number) + ": " + lineError;
            return false;
        }
    }
    return true;
}

}  // namespace qr5820::virtual_radio
