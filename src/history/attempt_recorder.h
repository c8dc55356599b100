#pragma once
// One attempt's record as it happens: a front end hands on what its observers hear (steps, blocks, exchanges,
// boxes, the go-ahead before the first erase, the end) and the recorder keeps the record true on disk. It is
// created "running" before anything is sent, written at once right before the first erase and at the end,
// and in between its progress goes through the log's writer thread, never onto the block transfer's path.
// Safe to call from the attempt's threads (the front end's and its workers').

#include "history/history_log.h"
#include "history/history_record.h"
#include "protocol/exchange_observer.h"
#include "update/front_end.h"
#include "update/radio_survey.h"
#include "update/write_operation.h"

#include <chrono>
#include <future>
#include <mutex>
#include <string>

namespace qr5820 {

class AttemptRecorder {
public:
    // record: who, where and what image (see attempt_facts.h); the id, start time, owning process and the
    // outcome "running" are set here. imageSha256: the image's digest while it is being computed off the
    // write's path; it joins the record once it is there (at the latest before the first erase).
    AttemptRecorder(HistoryLog& log, HistoryRecord record, std::shared_future<std::string> imageSha256 = {});

    // Commits the running record. False: the attempt must not start.
    [[nodiscard]] bool Begin(HistoryProblem& problem);

    // A step begins; after the go-ahead for the first erase, only once the record says so on disk.
    void OnStep(const std::string& name);
    // Block `number` of a transfer is about to go out (the ones before it are acknowledged).
    void OnBlock(const char* transfer, int number, int count);
    void OnTransfer(const WireTransfer& transfer);
    void OnExchange(const ExchangeReport& report);
    // A box as shown and how it was answered: a question answered Cancel is the cancel's question; any other
    // box is the closing message.
    void OnBox(const std::string& text, BoxButtons buttons, BoxAnswer answer);

    // The go-ahead for the first erase is given. The record is written meanwhile by the log's writer (the
    // write pauses before its first erase anyway), and the step of that erase begins only once it is on disk.
    void FlashAboutToBeTouched();
    // The end. detail: why it did not complete, in the front end's words (kept when no box said it).
    [[nodiscard]] bool Finish(RecordOutcome outcome, const std::string& detail, HistoryProblem& problem);

    HistoryRecord Snapshot() const;

private:
    // Raises the revision and hands the record to the writer thread, at most every kProgressInterval.
    void NoteProgress(std::chrono::steady_clock::time_point now);
    // The image's digest, once computed; with mutex_ held.
    void TakeImageSha256();

    HistoryLog& log_;
    mutable std::mutex mutex_;  // the front end's thread and its workers report at once
    HistoryRecord record_;
    std::string step_;             // the step that runs
    std::string blockTransfer_;    // of the block in flight: "main" or "boot"; empty between transfers
    int blockNumber_ = 0;
    int blockCount_ = 0;
    uint32_t firstSendBaud_ = 0;   // the speed of the current exchange's first bytes to the radio
    bool lastFailed_[static_cast<int>(ExchangeKind::End) + 1] = {};  // by kind: its last exchange failed
    std::chrono::steady_clock::time_point lastPosted_{};
    std::shared_future<std::string> imageSha256_;
    int64_t touchRevision_ = 0;    // the revision that says the flash is touched, until it is on disk
    bool finished_ = false;
};

// The record's outcome for a Write's report: a wrong model is a refusal.
RecordOutcome OutcomeOfWrite(const WriteReport& report);
RecordOutcome OutcomeOfSurvey(SurveyOutcome outcome);

}  // namespace qr5820
