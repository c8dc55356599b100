#include "virtual-radio/faults.h"

#include <charconv>
#include <fstream>

namespace qr5820::virtual_radio {
namespace {

enum class Argument { kNone, kSector, kBlockIndex };

struct FaultRow {
    Fault fault;
    std::string_view name;
    Argument argument;
};

constexpr int kLastSector = 11;

// fault                    name                 argument
constexpr FaultRow kFaults[] = {
    {Fault::kNoSyn,           "no-syn",            Argument::kNone},
    {Fault::kNoEntryAck,      "no-entry-ack",      Argument::kNone},
    {Fault::kIdentityNoAck,   "identity-no-ack",   Argument::kNone},
    {Fault::kWrongModel,      "wrong-model",       Argument::kNone},
    {Fault::kBootSilent,      "boot-silent",       Argument::kNone},
    {Fault::kFwInfoSilent,    "fwinfo-silent",     Argument::kNone},
    {Fault::kSpeedNak,        "speed-nak",         Argument::kNone},
    {Fault::kSpeedNoConfirm,  "speed-no-confirm",  Argument::kNone},
    {Fault::kSpeedOneConfirm, "speed-one-confirm", Argument::kNone},
    {Fault::kEraseNak,        "erase-nak",         Argument::kSector},
    {Fault::kBlockNak,        "block-nak",         Argument::kBlockIndex},
    {Fault::kBlockSilent,     "block-silent",      Argument::kBlockIndex},
    {Fault::kHangupAtBlock,   "hangup-at-block",   Argument::kBlockIndex},
    {Fault::kGarbleAtBlock,   "garble-at-block",   Argument::kBlockIndex},
    {Fault::kVerifyNak,       "verify-nak",        Argument::kNone},
    {Fault::kFinishNak,       "finish-nak",        Argument::kNone},
    {Fault::kEndNak,          "end-nak",           Argument::kNone},
};

std::string_view ArgumentName(Argument argument) {
    switch (argument) {
        case Argument::kNone: return "";
        case Argument::kSector: return "SECTOR";
        case Argument::kBlockIndex: return "INDEX";
    }
    return "";
}

// Plain decimal digits only: no sign, no blanks, no trailing text.
bool ParseDecimal(std::string_view text, std::uint32_t& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool FaultSet::Add(std::string_view text, std::string& error) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    for (const FaultRow& row : kFaults) {
        if (row.name != name) continue;
        if (row.argument == Argument::kNone) {
            if (equals != std::string_view::npos) {
                error = "fault " + std::string(name) + " takes no argument";
                return false;
            }
            active_.emplace(row.fault, 0);
            return true;
        }
        const std::string usage = std::string(name) + "=" + std::string(ArgumentName(row.argument));
        std::uint32_t value = 0;
        if (equals == std::string_view::npos || !ParseDecimal(text.substr(equals + 1), value)) {
            error = "fault " + usage + " needs a decimal " + std::string(ArgumentName(row.argument));
            return false;
        }
        if (row.argument == Argument::kSector && value > kLastSector) {
            error = "fault " + usage + ": sectors are 0 to 11";
            return false;
        }
        active_.emplace(row.fault, value);
        return true;
    }
    error = "unknown fault name '" + std::string(name) + "'";
    return false;
}

bool FaultSet::Has(Fault fault) const { return active_.count({fault, 0}) != 0; }

bool FaultSet::Has(Fault fault, std::uint32_t argument) const { return active_.count({fault, argument}) != 0; }

std::string FaultNamesHelp() {
    std::string text;
    for (const FaultRow& row : kFaults) {
        text += "  " + std::string(row.name);
        if (row.argument != Argument::kNone) text += "=" + std::string(ArgumentName(row.argument));
        text += "\n";
    }
    return text;
}

bool AddFaultsFromFile(const std::string& path, FaultSet& faults, std::string& error) {
    std::ifstream file(path);
    if (!file) return true;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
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
