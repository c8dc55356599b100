/*
 * Emulates the radio's flash loader on one serial connection. It watches incoming bytes for the
 * entry command, answers SYN and ACK while moving to the session speed, then reads one command
 * byte at a time and dispatches it to a handler that reads arguments, checks the fault options,
 * acts on the flash and replies. Every handler writes one transcript line through Log, whose
 * answer text from Reply tells whether the bytes went out clean, garbled or lost. Failed waits
 * pass through Arrived, which either logs a timeout or sets outcome_, and a set outcome_ ends both
 * the entry loop and the command loop.
 */
#include "virtual-radio/loader_session.h"

#include "virtual-radio/entry_matcher.h"
#include "virtual-radio/identity_record.h"
#include "virtual-radio/line_speeds.h"

#include <array>
#include <cctype>
#include <numeric>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

using namespace std::chrono_literals;
using Status = RadioUart::Status;

constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kSyn = 0x16;
constexpr std::uint8_t kGarbledAnswer = 0x07;  // what garble-at-block says instead of ACK

constexpr std::uint8_t kIdentityCommand = 0x02;
constexpr std::uint8_t kBootVersionCommand = 0x40;
constexpr std::uint8_t kFirmwareInfoCommand = 0x50;
constexpr std::uint8_t kSpeedCommand = 0x0B;
constexpr std::uint8_t kEraseCommand = 0x52;
constexpr std::uint8_t kBlockCommand = 0x58;
constexpr std::uint8_t kVerifyCommand = 0xF3;
constexpr std::uint8_t kFinishCommand = 0x5B;
constexpr std::uint8_t kBootCommand = 0xF6;
constexpr std::uint8_t kBootPrepare = '0';
constexpr std::uint8_t kBootFinish = '1';
constexpr std::uint8_t kBootSpeedCommand = 0x0F;
constexpr std::uint8_t kEndCommand = 0x45;

constexpr std::size_t kWrongModelByte = 7;
constexpr std::uint8_t kWrongModelFlip = 0x03;  // "PZV7731A" becomes "PZV7731B"
// Number of 0x06 bytes after a speed change that count as its confirmations rather than as plain
// ACK commands; OnAck counts them down.
constexpr int kSpeedConfirmations = 2;
// Most handlers take a fresh one-second deadline per read; OnBlock takes one for header and
// payload together.
constexpr auto kArgumentTimeLimit = 1s;
constexpr auto kPcSwitchLimit = 400ms;  // the updater switches within ~100 ms of seeing SYN

Deadline ArgumentDeadline() { return std::chrono::steady_clock::now() + kArgumentTimeLimit; }

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    // Example: bytes 00 01 80 00 give 0x00018000.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::string AnswerText(RadioUart::Sent sent, std::string_view name) {
    switch (sent) {
        case RadioUart::Sent::kClean: return std::string(name);
        case RadioUart::Sent::kGarbled: return "garbled";
        case RadioUart::Sent::kLost: return "none";
    }
    // Reached only if sent holds a value outside the three enumerators.
    return "none";
}

// The sector digits as they came: printable characters as such, anything else in hex.
std::string DigitsText(std::span<const std::uint8_t> digits) {
    std::string text;
    // So the digits '0','5' read as 05, while a byte 0x01 is written through HexText.
    for (std::uint8_t byte : digits) text += std::isprint(byte) ? std::string(1, char(byte)) : HexText(byte, 2);
    return text;
}

// Two ASCII digits as a sector number; -1 for anything else.
int SectorNumber(std::span<const std::uint8_t> digits) {
    int number = 0;
    for (std::uint8_t byte : digits) {
        // Any non-digit, such as a space or sign, rejects the whole pair; '0','7' gives 7 and
        // '1','2' gives 12.
        if (!std::isdigit(byte)) return -1;
        number = number * 10 + (byte - '0');
    }
    return number;
}

std::string SpeedText(std::uint8_t code) { return std::to_string(code) + " " + std::to_string(BaudForSpeedCode(code)); }

}  // namespace

LoaderSession::LoaderSession(RadioUart& uart, Flash& flash, const RadioOptions& options, Transcript& transcript)
    : uart_(uart), flash_(flash), options_(options), transcript_(transcript) {}

bool LoaderSession::Began() const { return began_; }

LoaderSession::Outcome LoaderSession::Run() {
    // When AwaitEntry returns false, outcome_ is already set, so the dereference below always has
    // a value.
    if (AwaitEntry()) {
        while (!outcome_) {
            // No deadline between commands; any status other than kOk becomes, through Arrived,
            // either a timeout line for command 00 or an outcome.
            const RadioUart::Byte command = uart_.ReceiveByte(std::nullopt);
            if (Arrived(command.status, 0, command.arrivalMs)) Dispatch(command.value, command.arrivalMs);
        }
    }
    return *outcome_;
}

bool LoaderSession::AwaitEntry() {
    // The matcher keeps state across bytes, so it lives for the whole wait; after a failed Enter
    // the same matcher goes on looking for the next entry command.
    EntryMatcher matcher;
    while (!outcome_) {
        const RadioUart::Byte byte = uart_.ReceiveByte(std::nullopt);
        if (!Arrived(byte.status, 0, byte.arrivalMs)) continue;
        const std::optional<std::int64_t> entryMs = matcher.Feed(byte.value, byte.arrivalMs);
        if (entryMs && Enter(*entryMs)) return true;
    }
    return false;
}

// SYN at the entry speed, then ACK at 19200 once the updater has followed.
bool LoaderSession::Enter(std::int64_t ms) {
    // The speed the entry command came at, kept so a failed entry can put the line back on it.
    const unsigned entryBaud = uart_.OwnBaud();
    const std::string details = std::to_string(entryBaud);
    if (options_.faults.Has(Fault::kNoSyn)) {
        Log(ms, Event::kEntry, details, "none", "fault");
        return false;
    }
    const std::string syn = Reply(kSyn, "SYN");
    // SYN has already gone out at the entry speed; only now does the line move to 19200, so the
    // ACK goes out at the session speed.
    uart_.SetOwnBaud(kSessionBaud);
    if (options_.faults.Has(Fault::kNoEntryAck)) {
        Log(ms, Event::kEntry, details, syn, "fault");
        // Restoring the entry speed lets the next entry command be answered at the speed it
        // arrives at.
        uart_.SetOwnBaud(entryBaud);
        return false;
    }
    // Its result is not checked: the ACK is sent whether or not the wait succeeds.
    uart_.WaitForMatchingLine(kPcSwitchLimit);
    const std::string answer = syn + "+" + Reply(kAck, "ACK");
    Log(ms, Event::kEntry, details, answer);
    // Only two clean sends make the text exactly SYN+ACK; an answer such as SYN+garbled leaves the
    // session unbegun and the speed restored.
    began_ = answer == "SYN+ACK";
    if (!began_) uart_.SetOwnBaud(entryBaud);
    return began_;
}

void LoaderSession::Dispatch(std::uint8_t command, std::int64_t ms) {
    // Any command other than 0x06 cancels outstanding speed confirmations, so a later 0x06 is
    // handled as a plain ACK command.
    if (command != kAck) confirmationsDue_ = 0;
    switch (command) {
        case kAck: return OnAck(ms);
        case kIdentityCommand: return OnIdentity(ms);
        case kBootVersionCommand: return OnBootVersion(ms);
        case kFirmwareInfoCommand: return OnFirmwareInfo(ms);
        case kSpeedCommand: return OnSpeed(ms);
        case kEraseCommand: return OnErase(ms);
        case kBlockCommand: return OnBlock(ms);
        case kVerifyCommand: return OnVerify(ms);
        case kFinishCommand: return OnFinish(ms);
        case kBootCommand: return OnBootCommand(ms);
        case kBootSpeedCommand: return OnBootSpeed(ms);
        case kEndCommand: return OnEnd(ms);
        default: return Log(ms, Event::kUnknown, HexText(command, 2), "none");
    }
}

void LoaderSession::OnAck(std::int64_t ms) {
    if (confirmationsDue_ == 0) return Log(ms, Event::kAck, "", Reply(kAck, "ACK"));
    // With two due, the first 0x06 is number 1 and the second number 2; kSpeedOneConfirm answers
    // only number 1 and kSpeedNoConfirm answers neither.
    const int number = kSpeedConfirmations - confirmationsDue_ + 1;
    --confirmationsDue_;
    const int answered = options_.faults.Has(Fault::kSpeedNoConfirm)    ? 0
                         : options_.faults.Has(Fault::kSpeedOneConfirm) ? 1
                                                                        : kSpeedConfirmations;
    const std::string details = "confirmation " + std::to_string(number);
    if (number > answered) return Log(ms, Event::kAck, details, "none", "fault");
    Log(ms, Event::kAck, details, Reply(kAck, "ACK"));
}

// The record goes out under the current key; the seed comes back bare; the key changes only after the ACK.
void LoaderSession::OnIdentity(std::int64_t ms) {
    Record16 model = options_.modelRecord;
    // model is a copy, so the flip never changes the configured record.
    if (options_.faults.Has(Fault::kWrongModel)) model[kWrongModelByte] ^= kWrongModelFlip;
    const IdentityRecord record = MakeIdentityRecord(model);
    Log(ms, Event::kIdentity, "", Reply(record, "48 bytes"));

    const RadioUart::Byte seed = uart_.ReceiveRawByte(ArgumentDeadline());
    // A timeout here is logged against command 0x02 with the command's time, not the seed's.
    if (!Arrived(seed.status, kIdentityCommand, ms)) return;
    const std::uint8_t key = DeriveLinkKey(record, seed.value);
    Log(seed.arrivalMs, Event::kSeed, HexText(seed.value, 2) + " key " + HexText(key, 2), "none");

    const RadioUart::Byte ack = uart_.ReceiveByte(ArgumentDeadline());
    if (!Arrived(ack.status, kIdentityCommand, ms)) return;
    // Any byte other than ACK ends the exchange with the previous key still in force.
    if (ack.value != kAck) return Log(ack.arrivalMs, Event::kUnknown, HexText(ack.value, 2), "none");
    if (options_.faults.Has(Fault::kIdentityNoAck)) return Log(ack.arrivalMs, Event::kAck, "", "none", "fault");
    Log(ack.arrivalMs, Event::kAck, "", Reply(kAck, "ACK"));
    // The key is set after the ACK has been sent, so that ACK still goes out under the previous
    // key.
    uart_.SetKey(key);
}

void LoaderSession::OnBootVersion(std::int64_t ms) {
    SendRecord(ms, Event::kBootVersion, options_.bootVersion, options_.faults.Has(Fault::kBootSilent));
}

void LoaderSession::OnFirmwareInfo(std::int64_t ms) {
    SendRecord(ms, Event::kFirmwareInfo, options_.firmwareInfo, options_.faults.Has(Fault::kFwInfoSilent));
}

// ACK at the old speed, then the new speed; the updater's two 0x06 at the new speed are the confirmations.
void LoaderSession::OnSpeed(std::int64_t ms) {
    std::uint8_t code = 0;
    if (!ReadArguments({&code, 1}, kSpeedCommand, ms, ArgumentDeadline())) return;
    if (options_.faults.Has(Fault::kSpeedNak)) {
        return Log(ms, Event::kSpeed, SpeedText(code), Reply(kNak, "NAK"), "fault");
    }
    // ACK is sent before SetOwnBaud so it goes out at the old speed; swapping the two lines would
    // send it at the new one.
    const std::string answer = Reply(kAck, "ACK");
    // An unknown code selects 19200 through BaudForSpeedCode rather than being refused.
    uart_.SetOwnBaud(BaudForSpeedCode(code));
    confirmationsDue_ = kSpeedConfirmations;
    Log(ms, Event::kSpeed, SpeedText(code), answer);
}

void LoaderSession::OnErase(std::int64_t ms) {
    std::array<std::uint8_t, 2> digits;
    if (!ReadArguments(digits, kEraseCommand, ms, ArgumentDeadline())) return;
    const std::string details = DigitsText(digits);
    const int number = SectorNumber(digits);
    const FlashSector* sector = FindSector(number);
    if (sector == nullptr) return Log(ms, Event::kErase, details, Reply(kNak, "NAK"), "no such sector");
    // Checked after the sector lookup, so an unknown sector is refused as "no such sector" even
    // when this fault is set.
    if (options_.faults.Has(Fault::kEraseNak, static_cast<std::uint32_t>(number))) {
        return Log(ms, Event::kErase, details, Reply(kNak, "NAK"), "fault");
    }
    // The flash is erased before the erase time is spent, so a stop during Spend leaves the sector
    // erased with no ACK sent.
    flash_.Erase(number);
    if (!uart_.Spend(sector->eraseTime)) {
        outcome_ = Outcome::kStopped;
        return;
    }
    Log(ms, Event::kErase, details, Reply(kAck, "ACK"));
}

// 'X', address (4, high byte first), n, n data bytes, the sum of the data bytes.
void LoaderSession::OnBlock(std::int64_t ms) {
    const Deadline deadline = ArgumentDeadline();
    std::array<std::uint8_t, 5> header;
    if (!ReadArguments(header, kBlockCommand, ms, deadline)) return;
    const std::uint32_t address = BigEndian32(header.data());
    const std::size_t length = header[4];
    // The n data bytes plus the trailing checksum; n of 0 reads just the checksum.
    std::vector<std::uint8_t> payload(length + 1);
    if (!ReadArguments(payload, kBlockCommand, ms, deadline)) return;

    // Counted before any fault or checksum check, so every block that arrives whole takes a
    // number, even one that is refused.
    const std::uint32_t number = ++blocksReceived_;
    const std::string details = std::to_string(number) + " " + HexText(address, 8) + " " + std::to_string(length);
    const std::span<const std::uint8_t> data(payload.data(), length);
    const FaultSet& faults = options_.faults;
    // The fault checks run in this order, so when several name the same block the first one listed
    // wins.
    if (faults.Has(Fault::kHangupAtBlock, number)) {
        Log(ms, Event::kBlock, details, "none", "hang-up");
        outcome_ = Outcome::kHungUp;
        return;
    }
    if (faults.Has(Fault::kBlockSilent, number)) return Log(ms, Event::kBlock, details, "none", "fault");
    if (faults.Has(Fault::kBlockNak, number)) return Log(ms, Event::kBlock, details, Reply(kNak, "NAK"), "fault");
    if (faults.Has(Fault::kGarbleAtBlock, number)) {
        return Log(ms, Event::kBlock, details, Reply(kGarbledAnswer, "garbled"), "fault");
    }
    // The sum is reduced to one byte: data 0x80, 0x90 sum to 0x110 and compare as 0x10 against the
    // last payload byte.
    const std::uint8_t sum = static_cast<std::uint8_t>(std::accumulate(data.begin(), data.end(), 0u));
    if (sum != payload.back()) return Log(ms, Event::kBlock, details, Reply(kNak, "NAK"), "checksum");
    const ProgramStatus status = flash_.Program(address, data);
    if (status != ProgramStatus::kOk) return Log(ms, Event::kBlock, details, Reply(kNak, "NAK"), Describe(status));
    Log(ms, Event::kBlock, details, Reply(kAck, "ACK"));
}

// 0xF3, first address, last address (4 bytes each, high byte first), 16-bit sum (high byte first).
void LoaderSession::OnVerify(std::int64_t ms) {
    std::array<std::uint8_t, 10> arguments;
    if (!ReadArguments(arguments, kVerifyCommand, ms, ArgumentDeadline())) return;
    const std::uint32_t first = BigEndian32(arguments.data());
    const std::uint32_t last = BigEndian32(arguments.data() + 4);
    // Bytes 8 and 9, high byte first: 0x12, 0x34 give 0x1234.
    const std::uint16_t expected = static_cast<std::uint16_t>(arguments[8] << 8 | arguments[9]);
    // An empty result means the flash cannot sum the range; the details line then records "none"
    // for the radio's own sum.
    const std::optional<std::uint16_t> own = flash_.Sum(first, last);
    const std::string details = HexText(first, 8) + " " + HexText(last, 8) + " " + HexText(expected, 4) + " " +
                                (own ? HexText(*own, 4) : "none");
    // The fault NAK comes before the checks, so it applies even when the sums match.
    if (options_.faults.Has(Fault::kVerifyNak)) return Log(ms, Event::kVerify, details, Reply(kNak, "NAK"), "fault");
    if (!own) return Log(ms, Event::kVerify, details, Reply(kNak, "NAK"), "outside flash");
    if (*own != expected) return Log(ms, Event::kVerify, details, Reply(kNak, "NAK"), "sum differs");
    Log(ms, Event::kVerify, details, Reply(kAck, "ACK"));
}

void LoaderSession::OnFinish(std::int64_t ms) {
    if (options_.faults.Has(Fault::kFinishNak)) return Log(ms, Event::kFinish, "", Reply(kNak, "NAK"), "fault");
    Log(ms, Event::kFinish, "", Reply(kAck, "ACK"));
}

void LoaderSession::OnBootCommand(std::int64_t ms) {
    std::uint8_t which = 0;
    if (!ReadArguments({&which, 1}, kBootCommand, ms, ArgumentDeadline())) return;
    // The argument is the ASCII character '0' or '1', not the byte value 0 or 1.
    if (which == kBootPrepare) return Log(ms, Event::kBootPrepare, "", Reply(kAck, "ACK"));
    if (which == kBootFinish) return Log(ms, Event::kBootFinish, "", Reply(kAck, "ACK"));
    Log(ms, Event::kUnknown, HexText(kBootCommand, 2) + " " + HexText(which, 2), "none");
}

// The new speed at once, no answer: the updater's next 0x06 comes at the new speed and is answered then.
void LoaderSession::OnBootSpeed(std::int64_t ms) {
    std::uint8_t code = 0;
    if (!ReadArguments({&code, 1}, kBootSpeedCommand, ms, ArgumentDeadline())) return;
    // Dispatch has already zeroed confirmationsDue_, so the following 0x06 gets a plain ACK
    // instead of being counted as a confirmation.
    uart_.SetOwnBaud(BaudForSpeedCode(code));
    Log(ms, Event::kBootSpeed, SpeedText(code), "none");
}

void LoaderSession::OnEnd(std::int64_t ms) {
    if (options_.faults.Has(Fault::kEndNak)) {
        Log(ms, Event::kEnd, "", Reply(kNak, "NAK"), "fault");
    } else {
        Log(ms, Event::kEnd, "", Reply(kAck, "ACK"));
    }
    // The session ends whether ACK or NAK went out.
    outcome_ = Outcome::kEnded;
}

void LoaderSession::SendRecord(std::int64_t ms, Event event, std::span<const std::uint8_t> record,
                               bool silent) {
    if (silent) return Log(ms, event, "", "none", "fault");
    Log(ms, event, "", Reply(record, std::to_string(record.size()) + " bytes"));
}

bool LoaderSession::ReadArguments(std::span<std::uint8_t> bytes, std::uint8_t command, std::int64_t ms,
                                  Deadline deadline) {
    return Arrived(uart_.Receive(bytes, deadline).status, command, ms);
}

// Turns a failed wait into the transcript line or the session's outcome.
bool LoaderSession::Arrived(RadioUart::Status status, std::uint8_t command, std::int64_t ms) {
    switch (status) {
        case Status::kOk: return true;
        // A timeout sets no outcome, so the command loop carries on and waits for the next
        // command.
        case Status::kTimeout: Log(ms, Event::kTimeout, HexText(command, 2), "none"); return false;
        case Status::kPortClosed: outcome_ = Outcome::kPortClosed; return false;
        case Status::kStopped: outcome_ = Outcome::kStopped; return false;
        case Status::kLeft: outcome_ = Outcome::kLeft; return false;
    }
    return false;
}

std::string LoaderSession::Reply(std::span<const std::uint8_t> bytes, std::string_view name) {
    return AnswerText(uart_.Send(bytes), name);
}

std::string LoaderSession::Reply(std::uint8_t byte, std::string_view name) { return Reply({&byte, 1}, name); }

void LoaderSession::Log(std::int64_t ms, Event event, std::string_view details, std::string_view answer,
                        std::string_view reason) {
    // With a reason the answer becomes, for example, "NAK (checksum)".
    if (reason.empty()) return transcript_.Log(ms, event, details, answer);
    transcript_.Log(ms, event, details, std::string(answer) + " (" + std::string(reason) + ")");
}

}  // namespace qr5820::virtual_radio
