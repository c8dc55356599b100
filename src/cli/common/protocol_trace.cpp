#include "cli/common/protocol_trace.h"

#include "link/serial_port.h"
#include "protocol/protocol_constants.h"
#include "update/block_frame.h"
#include "update/write_procedures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qr5820 {
namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

std::string Hex32(const uint8_t* bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::string HexByte(uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The printable start of a record ("PZV7731A", "V1.00.00").
std::string Printable(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && bytes[i] >= 0x20 && bytes[i] < 0x7F; ++i) text.push_back(static_cast<char>(bytes[i]));
    return text;
}

std::string Baud(const SerialPort& port) {
    const std::string& settings = port.LineSettingsText();
    return settings.substr(0, settings.find(','));
}

// One-byte commands and their names.
struct NamedByte {
    uint8_t byte;
    const char* name;
};
constexpr NamedByte kSingleCommands[] = {
    {kCmdReadIdentity,     "identity request"},
    {kAck,                 "ACK"},
    {kCmdReadFirmwareInfo, "firmware info request"},
    {kCmdReadBootVersion,  "boot version request"},
    {kCmdFinishWrite,      "finish"},
    {kCmdEnd,              "end command"},
};

}  // namespace

std::unique_ptr<TraceFile> TraceFile::Open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TraceFile>(new TraceFile(path, file));
}

TraceFile::TraceFile(std::string path, std::FILE* file)
    : path_(std::move(path)), file_(file), start_(std::chrono::steady_clock::now()) {}

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

void TraceFile::WriteLine(const std::string& port, char direction, const std::string& baud, const std::string& key,
                          const uint8_t* bytes, size_t count, const std::string& meaning) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard lock(mutex_);
    if (failed_) return;
    const bool written = std::fprintf(file_, "%lld %s %c %s key %s | %s | %s\n", static_cast<long long>(ms),
                                      port.c_str(), direction, baud.c_str(), key.c_str(), Hex(bytes, count).c_str(),
                                      meaning.c_str()) >= 0;
    if (written && std::fflush(file_) == 0) return;
    failed_ = true;
    std::fprintf(stderr, "qr5820 write: the trace file %s cannot be written (%s); the write goes on without it.\n",
                 path_.c_str(), std::strerror(errno));
}

void ProtocolTrace::OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) {
    const std::string meaning = MeaningOfSent(bytes, count, keyed);
    file_.WriteLine(port_, '>', Baud(port), keyed ? HexByte(port.LinkKey()) : "none", bytes, count, meaning);
}

void ProtocolTrace::OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) {
    file_.WriteLine(port_, '<', Baud(port), HexByte(port.LinkKey()), bytes, count,
                    MeaningOfReceived(bytes, count, wanted));
}

std::string ProtocolTrace::MeaningOfSent(const uint8_t* bytes, size_t count, bool keyed) {
    if (!keyed) return "seed " + HexByte(bytes[0]);
    if (!pendingArguments_.empty()) {
        std::string name = pendingArguments_.front();
        pendingArguments_.erase(pendingArguments_.begin());
        if (count == 4) name += " " + Hex32(bytes);
        if (count == 2) name += " " + HexByte(bytes[0]) + HexByte(bytes[1]).substr(2);
        if (count == 1) name += " " + std::to_string(bytes[0]);
        return name;
    }
    lastCommand_ = bytes[0];
    if (count == kEntryCommand.size() && std::equal(kEntryCommand.begin(), kEntryCommand.end(), bytes))
        return "entry command";
    if (count == 3 && bytes[0] == kCmdErase) {
        blockNumber_ = 0;
        const auto bootErase = EraseCommand(kBootSector);
        bootBlocks_ = std::equal(bootErase.begin(), bootErase.end(), bytes);
        return "erase " + std::string(bytes + 1, bytes + 3);
    }
    // Counted from 1 as the progress and the error lines count them: "block 1" is the first block sent.
    if (count >= static_cast<size_t>(kBlockFrameOverhead) && bytes[0] == kCmdBlock)
        return std::string(bootBlocks_ ? "boot block " : "block ") + std::to_string(++blockNumber_) + " at " +
               Hex32(bytes + 1) + " (" + std::to_string(bytes[5]) + " bytes)";
    if (count == 2 && bytes[0] == kCmdSpeedChange) return "speed change code " + std::to_string(bytes[1]);
    if (count == 2 && bytes[0] == kCmdBootStage) return bytes[1] == '0' ? "boot preparation" : "boot finish";
    if (count == 1 && bytes[0] == kCmdVerifyChecksum) {
        pendingArguments_ = {"first address", "last address", "checksum"};
        return "checksum check";
    }
    if (count == 1 && bytes[0] == kCmdBootSpeed) {
        pendingArguments_ = {"boot speed code"};
        return "boot speed change";
    }
    if (count == 1)
        for (const auto& row : kSingleCommands)
            if (row.byte == bytes[0]) return row.name;
    return "unknown";
}

std::string ProtocolTrace::MeaningOfReceived(const uint8_t* bytes, size_t count, size_t wanted) const {
    if (count < wanted)
        return count == 0 ? "no answer (timeout)"
                          : std::to_string(count) + " of " + std::to_string(wanted) + " bytes (timeout)";
    if (wanted == 1) {
        if (bytes[0] == kAck) return "ACK";
        if (bytes[0] == kNak) return "NAK";
        if (bytes[0] == kSyn) return "SYN";
        return "unexpected " + HexByte(bytes[0]);
    }
    if (wanted == static_cast<size_t>(kIdentitySize)) return "identity " + Printable(bytes, count);
    if (wanted == static_cast<size_t>(kFirmwareInfoSize))
        return (lastCommand_ == kCmdReadBootVersion ? "boot version " : "firmware info ") + Printable(bytes, count);
    return std::to_string(count) + " bytes";
}

}  // namespace qr5820
