#pragma once
// The part of a record that a front end knows before an attempt starts: who runs it, on which port, and with
// which firmware. Each front end fills what it has; the recorder fills the rest as the attempt goes.

#include "history/history_record.h"
#include "update/updater_state.h"

#include <cstdint>
#include <future>
#include <span>
#include <string>

namespace qr5820 {

struct AttemptRunner {
    std::string program;         // "qr5820"
    std::string programVersion;
    std::string frontEnd;        // "cli", "desktop", "station"
    std::string operatorName;    // empty: the login name
    std::string batch;
};

void DescribeAttemptRunner(HistoryRecord& record, const AttemptRunner& runner);

// The port as named and as resolved, and what the system tells of the adapter behind it (USB ids and serial
// number, the USB socket's path as the slot).
void DescribeAttemptPort(HistoryRecord& record, const std::string& named, const std::string& device);

// The prepared firmware: versions and checksum from the state, its source ("embedded" or the file's path) and
// the SHA-256 of its bytes as stored (the file, or the embedded firmware).
void DescribeAttemptImage(HistoryRecord& record, const UpdaterState& prepared, const std::string& source,
                   const std::string& sha256);

// The SHA-256 of a file's bytes; empty with `cause` when it cannot be read.
std::string FileSha256(const std::string& path, std::string& cause);
// The SHA-256 of the embedded firmware's S-record text as a file of it would hold it (unscrambled), so that
// it matches the release file it was built from.
std::string EmbeddedFirmwareSha256(std::span<const uint8_t> embeddedFirmware);
// The SHA-256 of the file, or of the embedded firmware when `file` is empty, computed on a thread of its own
// (tens of milliseconds) while the radio is searched for. A file that cannot be read now gives an empty
// digest: it was read whole a moment ago, and the record then names none.
std::shared_future<std::string> ImageSha256Later(const std::string& file, std::span<const uint8_t> embeddedFirmware);

}  // namespace qr5820
