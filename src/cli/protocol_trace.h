#pragma once
// `qr5820 write --trace FILE`: one line per exchange with the radio, written and flushed as it happens so
// that it survives a crash:
//   <ms> <port> <direction> <baud> key <key> | <bytes as hex, unscrambled> | <what they mean>
// Direction ">" is to the radio, "<" from it. Several radios share one file; each line names its port.

#include "link/link_tracer.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace qr5820 {

class TraceFile {
public:
    // Opens (truncates) the file; ok() tells whether that worked.
    explicit TraceFile(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    void WriteLine(const std::string& port, char direction, const std::string& baud, const std::string& key,
                   const uint8_t* bytes, size_t count, const std::string& meaning);

private:
    std::mutex mutex_;
    std::FILE* file_;
    std::chrono::steady_clock::time_point start_;
};

// Names the bytes of one radio's link as the protocol means them.
class ProtocolTrace : public LinkTracer {
public:
    ProtocolTrace(TraceFile& file, std::string port) : file_(file), port_(std::move(port)) {}

    void OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) override;
    void OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) override;

    // What a run of bytes to the radio means, given the commands before it.
    std::string MeaningOfSent(const uint8_t* bytes, size_t count, bool keyed);
    std::string MeaningOfReceived(const uint8_t* bytes, size_t count, size_t wanted) const;

private:
    TraceFile& file_;
    std::string port_;
    uint8_t lastCommand_ = 0;
    std::vector<std::string> pendingArguments_;  // names of the argument writes a command announced
    int blockIndex_ = 0;                         // blocks since the last erase
};

}  // namespace qr5820
