/*
 * TraceFile owns the one trace file that all radios share. Each ProtocolTrace passes every
 * transfer of its radio, tagged with its port, to WriteLine. WriteLine formats the line under
 * mutex_ and flushes it; the first failure sets failed_, and after that nothing more is written.
 */
#include "cli/common/protocol_trace.h"

#include "protocol/wire_text.h"

#include <cerrno>
#include <cstring>

namespace qr5820 {
namespace {

std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Each byte is two uppercase hex digits, with a space before all but the first: {0x02,
        // 0xAB} gives "02 AB". Four chars hold the space, the two digits and the null.
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

std::string KeyText(const std::optional<uint8_t>& key) { return key ? HexByte(*key) : "none"; }

}  // namespace

std::unique_ptr<TraceFile> TraceFile::Open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it here.
    return std::unique_ptr<TraceFile>(new TraceFile(path, file));
}

TraceFile::TraceFile(std::string path, std::FILE* file)
    : path_(std::move(path)), file_(file), start_(std::chrono::steady_clock::now()) {}

TraceFile::~TraceFile() {
    if (file_) std::fclose(file_);
}

void TraceFile::WriteLine(const std::string& port, const WireTransfer& transfer) {
    // Milliseconds are counted from the opening of the file, and taken before the lock is
    // acquired.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    const char direction = transfer.direction == WireDirection::ToRadio ? '>' : '<';
    std::lock_guard lock(mutex_);
    // After one failure, every later line is dropped without a further warning.
    if (failed_) return;
    const bool written =
        std::fprintf(file_, "%lld %s %c %s key %s | %s | %s\n", static_cast<long long>(ms), port.c_str(), direction,
                     transfer.baud.c_str(), KeyText(transfer.key).c_str(), Hex(transfer.bytes).c_str(),
                     transfer.meaning.c_str()) >= 0;
    // A failed flush counts like a failed fprintf, since a line still held in the buffer would be
    // lost in a crash.
    if (written && std::fflush(file_) == 0) return;
    failed_ = true;
    std::fprintf(stderr, "qr5820 write: the trace file %s cannot be written (%s); the write goes on without it.\n",
                 path_.c_str(), std::strerror(errno));
}

}  // namespace qr5820
