#pragma once
// What the exchanges with the loader tell a listener as they happen: every transfer on the wire with what
// it means, and every exchange as it ends (its name, fields, answer and duration). Traces, notes and records
// are built from these alone; nothing outside src/protocol/ reads a byte of the wire.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qr5820 {

enum class WireDirection { ToRadio, FromRadio };

// One read as the protocol judges it.
enum class Reply {
    Ack,
    Syn,
    Nak,
    Unexpected,  // a single byte that is none of the answers
    Data,        // a record read whole
    Cut,         // fewer bytes than wanted before the timeout
    None,        // nothing before the timeout
    NotSent,     // the command itself could not be written (no read followed)
};

struct WireTransfer {
    WireDirection direction = WireDirection::ToRadio;
    std::string baud;                 // the line's speed as set ("19200")
    std::optional<uint8_t> key;       // the link key applied on the wire; none: the byte went out plain
    std::span<const uint8_t> bytes;   // as the protocol means them: before scrambling, after unscrambling
    size_t wanted = 0;                // from the radio: the bytes the read asked for
    Reply reply = Reply::Data;        // from the radio only
    std::string meaning;              // "erase 03", "ACK", "identity PZV7731A", "no answer (timeout)"
};

enum class ExchangeKind {
    Entry,            // the entry command at one trial speed, SYN, ACK at the working speed
    Identity,         // identity record, link seed, ACK
    Acknowledgement,  // ACK for ACK on its own
    FirmwareInfo,
    BootVersion,
    SpeedChange,      // the speed code, ACK, the two confirmations at the new speed
    Erase,
    Block,
    ChecksumCheck,
    Finish,
    BootPreparation,
    BootSpeedChange,
    BootFinish,
    End,
};

// "entry", "identity read", "erase", "block", ...
const char* ExchangeName(ExchangeKind kind);

struct ExchangeReport {
    ExchangeKind kind = ExchangeKind::End;
    std::string fields;           // "sector 03", "block 5 at 0x08008200 (128 bytes)", "code 5"; may be empty
    bool succeeded = false;
    Reply answer = Reply::None;   // the answer that decided it: the first that was not wanted, else the last
    uint32_t durationMs = 0;
    std::string baud;             // the line's speed as the exchange ended ("230400" after a speed change)
    std::vector<uint8_t> record;  // the record read whole (identity, firmware information, boot version)
};

// Called on the thread that runs the exchange (a worker during the loader search and block transfers).
class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;
    virtual void OnTransfer(const WireTransfer& transfer) { (void)transfer; }
    virtual void OnExchange(const ExchangeReport& report) { (void)report; }
};

}  // namespace qr5820
