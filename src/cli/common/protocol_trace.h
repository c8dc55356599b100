#pragma once
// `qr5820 write --trace FILE`: one line per transfer with the radio, written and flushed as it happens so
// that it survives a crash:
//   <ms> <port> <direction> <baud> key <key> | <bytes as hex, unscrambled> | <what they mean>
// Direction ">" is to the radio, "<" from it. Several radios share one file; each line names its port.
// What the bytes mean is what the exchange that moved them said.

#include "protocol/exchange_observer.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace qr5820 {

class TraceFile {
public:
    // Opens (truncates) the file; null with the system's reason in `error` when it cannot.
    static std::unique_ptr<TraceFile> Open(const std::string& path, std::string& error);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // A line that cannot be written (a full disk) warns once on stderr; the write goes on without the trace.
    void WriteLine(const std::string& port, const WireTransfer& transfer);

private:
    TraceFile(std::string path, std::FILE* file);

    std::mutex mutex_;
    std::string path_;
    std::FILE* file_;
    bool failed_ = false;
    std::chrono::steady_clock::time_point start_;
};

// One radio's transfers into the shared trace file.
class ProtocolTrace : public ExchangeObserver {
public:
    ProtocolTrace(TraceFile& file, std::string port) : file_(file), port_(std::move(port)) {}

    void OnTransfer(const WireTransfer& transfer) override { file_.WriteLine(port_, transfer); }

private:
    TraceFile& file_;
    std::string port_;
};

}  // namespace qr5820
