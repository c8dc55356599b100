/*
 * Sets up the history records of every session in one command. A single template is built once
 * from the runner, the kind and the firmware, and each session's record is made from it. The
 * records are then begun in order. If any of them fails, those already begun are abandoned, and no
 * log is returned.
 */
#include "cli/common/session_records.h"

namespace qr5820 {
namespace {

// Each its own transaction; when one cannot be made, those before it are ended as not started.
std::string BeginRecords(const std::vector<RadioSession*>& sessions) {
    for (size_t i = 0; i < sessions.size(); ++i) {
        HistoryProblem problem;
        if (sessions[i]->BeginRecord(problem)) continue;
        const std::string text = HistoryProblemText(problem);
        // With three sessions where the third fails, the first two end as "not started:
        // <problem>", and the third was never begun.
        for (size_t begun = 0; begun < i; ++begun) sessions[begun]->AbandonRecord("not started: " + text);
        return text;
    }
    return {};
}

}  // namespace

RecordTemplate MakeRecordTemplate(const AttemptRunner& runner, RecordKind kind, const RecordedFirmware& firmware) {
    RecordTemplate made;
    made.base.kind = kind;
    DescribeAttemptRunner(made.base, runner);
    // Firmware given without a file name is recorded as "embedded".
    DescribeAttemptImage(made.base, firmware.prepared, firmware.file.empty() ? "embedded" : firmware.file, "");
    // The digest is computed later and shared as a future, so one computation serves every
    // session.
    made.imageSha256 = ImageSha256Later(firmware.file, firmware.embeddedFirmware);
    return made;
}

std::unique_ptr<HistoryLog> StartRecords(const HistoryOptions& options, RecordKind kind, const RecordedFirmware& firmware,
                                         const std::vector<RadioSession*>& sessions, std::string& error) {
    std::unique_ptr<HistoryLog> log = OpenHistoryLog(options, error);
    if (!log) return nullptr;

    const RecordTemplate shared = MakeRecordTemplate(CommandLineRunner(options), kind, firmware);
    // Every session receives its own copy of base, along with the same shared future.
    for (RadioSession* session : sessions) session->RecordIn(*log, shared.base, shared.imageSha256);

    error = BeginRecords(sessions);
    // On failure the caller gets null, with the problem's text in error.
    if (!error.empty()) return nullptr;
    return log;
}

}  // namespace qr5820
