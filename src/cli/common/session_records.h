#pragma once
// The records of one command's radios: the process's history opened, each radio's session given its record,
// and every record committed as running before any radio is touched.

#include "cli/common/history_options.h"
#include "cli/common/radio_session.h"

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qr5820 {

struct RecordedFirmware {
    const UpdaterState& prepared;
    std::string file;                         // empty: the embedded firmware
    std::span<const uint8_t> embeddedFirmware;
};

template <typename Session>
std::vector<RadioSession*> SessionsOf(const std::vector<std::unique_ptr<Session>>& sessions) {
    std::vector<RadioSession*> radios;
    for (const auto& session : sessions) radios.push_back(session.get());
    return radios;
}

// What every record of a command's radios shares: who runs it and with which firmware, the firmware's digest
// computed off the write's path.
struct RecordTemplate {
    HistoryRecord base;
    std::shared_future<std::string> imageSha256;
};

RecordTemplate MakeRecordTemplate(const AttemptRunner& runner, RecordKind kind, const RecordedFirmware& firmware);

// Returns the history the records go to (null with --no-history, or with `error` set when a record cannot be
// kept: the command must not start, and any record already begun has been ended).
std::unique_ptr<HistoryLog> StartRecords(const HistoryOptions& options, RecordKind kind, const RecordedFirmware& firmware,
                                         const std::vector<RadioSession*>& sessions, std::string& error);

}  // namespace qr5820
