#pragma once
// The desktop program's record of every Write, kept as the command line keeps its own (front end "desktop").
// A history that cannot be opened or written never stops or changes a Write: one line on the error output
// names the file and the cause, and the Write goes on as it would without a history.

#include "history/attempt_recorder.h"
#include "history/history_log.h"
#include "history/recording_front_end.h"
#include "protocol/exchange_observer.h"
#include "update/updater.h"
#include "update/write_observer.h"
#include "update/write_operation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qr5820::desktop {

// The process's history file, opened at the first Write (and tried again at the next one while it cannot be).
class WriteHistory {
public:
    // path: the history file (DefaultHistoryPath()); empty when the system names no place for it.
    explicit WriteHistory(std::string path) : path_(std::move(path)) {}

    // The open history, or null after its line on the error output.
    HistoryLog* Log();

private:
    std::string path_;
    std::unique_ptr<HistoryLog> log_;
};

// One Write's record, from before anything is sent until its end: while it lives, the link's exchanges, the
// Write's steps and blocks and the boxes shown reach the record. Without a usable history it records nothing
// and the Write runs exactly as without it.
class RecordedWrite : public WriteObserver, public ExchangeObserver {
public:
    // Commits the running record for the port and firmware the updater holds now.
    RecordedWrite(WriteHistory& history, Updater& updater, RecordingFrontEnd& ui,
                  std::span<const uint8_t> embeddedFirmware);
    ~RecordedWrite() override;
    RecordedWrite(const RecordedWrite&) = delete;
    RecordedWrite& operator=(const RecordedWrite&) = delete;

    void Finish(const WriteReport& report);

    // WriteObserver: the go-ahead for the first erase is given once the record says so on disk.
    void OnStep(const std::string& name) override;
    void OnBlock(const char* transfer, int number, int count) override;
    bool MayTouchFlash() override;
    // ExchangeObserver
    void OnTransfer(const WireTransfer& transfer) override;
    void OnExchange(const ExchangeReport& report) override;

private:
    Updater& updater_;
    RecordingFrontEnd& ui_;
    std::unique_ptr<AttemptRecorder> recorder_;  // null: nothing is recorded
};

}  // namespace qr5820::desktop
