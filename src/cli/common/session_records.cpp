#include "cli/common/session_records.h"

#include <future>

namespace qr5820 {
namespace {

// Each its own transaction; when one cannot be made, those before it are ended as not started.
std::string BeginRecords(const std::vector<RadioSession*>& sessions) {
    for (size_t i = 0; i < sessions.size(); ++i) {
        HistoryProblem problem;
        if (sessions[i]->BeginRecord(problem)) continue;
        const std::string text = HistoryProblemText(problem);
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
    DescribeAttemptImage(made.base, firmware.prepared, firmware.file.empty() ? "embedded" : firmware.file, "");
    // Tens of milliseconds of hashing, done while the radios are being searched for.
    made.imageSha256 = std::async(std::launch::async, [file = firmware.file, embedded = firmware.embeddedFirmware] {
        std::string cause;  // the file was read whole a moment ago; if it cannot be now, the record names none
        return file.empty() ? EmbeddedFirmwareSha256(embedded) : FileSha256(file, cause);
    });
    return made;
}

std::unique_ptr<HistoryLog> StartRecords(const HistoryOptions& options, RecordKind kind, const RecordedFirmware& firmware,
                                         const std::vector<RadioSession*>& sessions, std::string& error) {
    std::unique_ptr<HistoryLog> log = OpenHistoryLog(options, error);
    if (!log) return nullptr;

    const RecordTemplate shared = MakeRecordTemplate(CommandLineRunner(options), kind, firmware);
    for (RadioSession* session : sessions) session->RecordIn(*log, shared.base, shared.imageSha256);

    error = BeginRecords(sessions);
    if (!error.empty()) return nullptr;
    return log;
}

}  // namespace qr5820
