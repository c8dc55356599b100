#pragma once
// One attempt at a radio as the history keeps it: a write, a reading, or a refusal, from the moment it
// starts to its end. Plain data; every text is stored as given and escaped only where it is shown.

#include "platform/process_identity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qr5820 {

enum class RecordKind { Write, Info, Refusal };

enum class RecordOutcome {
    Running,      // committed at the start; its owning process is still at it
    Completed,
    Failed,       // `message` holds the closing message, `failedStep` and `lastBlock` where it stopped
    Canceled,     // by the person or a question answered Cancel (`cancelQuestion`), flash untouched
    Abandoned,    // stopped by the person after the flash was touched
    Refused,      // wrong model, or a policy of the station (`refusalReason`)
    Interrupted,  // left "running" by a process that no longer exists: the radio may be half-written
};

// "write", "info", "refusal" / "running", "completed", ...: the names in the file, the server and JSON.
const char* RecordKindName(RecordKind kind);
const char* RecordOutcomeName(RecordOutcome outcome);
std::optional<RecordKind> RecordKindNamed(const std::string& name);
std::optional<RecordOutcome> RecordOutcomeNamed(const std::string& name);

// A new record identity: a random UUID (version 4) as 36 lowercase characters.
std::string NewRecordId();

struct HistoryRecord {
    std::string id;  // random UUID (version 4), lowercase text
    RecordKind kind = RecordKind::Write;
    int64_t startedMs = 0;  // UTC, milliseconds since 1970
    int64_t endedMs = 0;    // 0 while running

    // Who and where.
    std::string host;
    std::string program;         // "qr5820", "qr5820-updater", ...
    std::string programVersion;
    std::string frontEnd;        // "cli", "desktop", "station"
    std::string operatorName;
    std::string batch;
    std::string portNamed;       // as given: "3", "/dev/ttyUSB0", "COM5"
    std::string portDevice;      // as resolved: the device path, or the COM name on Windows
    std::string usbVendor;       // "0403"; empty where the system does not tell
    std::string usbProduct;
    std::string usbSerial;
    std::string slot;            // the USB socket path where there is one

    // What the radio said.
    std::string model;           // bytes 0..15 of the identity as text
    std::string identityHex;     // the whole identity record
    std::string radioBootVersion;
    std::string firmwareTypeBefore;
    std::string firmwareVersionBefore;
    // What was written (empty until it was).
    std::string writtenFirmwareType;
    std::string writtenFirmwareVersion;
    std::string writtenBootVersion;  // only when the boot program was written

    // The image.
    std::string imageSource;     // "embedded" or the file's path
    std::string imageSha256;     // of the file, or of the embedded firmware's bytes
    std::string imageChecksum;   // the main checksum as shown ("A759")
    std::string imageVersion;
    std::string imageBootVersion;

    // Speeds: where the loader answered, and the transfer speed after a speed change (0: not known).
    uint32_t loaderBaud = 0;
    uint32_t transferBaud = 0;

    // The outcome.
    RecordOutcome outcome = RecordOutcome::Running;
    std::string message;         // the closing message as shown, or the error text
    std::string failedStep;      // "erase sector 03", "main block transfer", ...
    std::string cancelQuestion;  // the question answered Cancel
    std::string refusalReason;
    bool flashTouched = false;   // an erase command has gone out: the radio may be half-written if not completed

    // What the exchanges told.
    int blocksSent = 0;          // acknowledged blocks, main and boot
    int blockCount = 0;          // blocks the write meant to send
    int lastBlock = 0;           // the last block acknowledged (main transfer), 0: none
    int retries = 0;             // exchanges repeated after a bad answer
    int erases = 0;

    ProcessIdentity owner;       // the process that writes the record (platform/process_identity.h)
    int64_t revision = 0;        // raised by every update; a server keeps the highest
};

}  // namespace qr5820
