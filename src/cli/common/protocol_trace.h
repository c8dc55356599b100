#pragma once
// `qr5820 write --trace FILE`: one line per exchange with the radio, written and flushed as it happens so
// that it survives a crash:
//   <ms> <port> <direction> <baud> key <key> | <bytes as hex, unscrambled> | <what they mean>
// Direction ">" is to the radio, "<" from it. Several radios share one file; each line names its port.

#include "link/link_tracer.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qr5820 {

class TraceFile {
public:
    // Opens (truncates) the file; null with the system's reason in `error` when it cannot.
    static std::unique_ptr<TraceFile> Open(const std::string& path, std::string& error);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // A line that cannot be written (a full disk) warns once on stderr; the write goes on without the trace.
    void WriteLine(const std::string& port, char direction, const std::string& baud, const std::string& key,
                   const uint8_t* bytes, size_t count, const std::string& meaning);

private:
    TraceFile(std::string path, std::FILE* file);

    std::mutex mutex_;
    std::string path_;
    std::FILE* file_;
    bool failed_ = false;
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
    int blockNumber_ = 0;                        // blocks since the last erase, counted from 1
    bool bootBlocks_ = false;                    // the last erase was the boot program's sector
};

}  // namespace qr5820
