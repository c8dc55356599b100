/*
 * Runs one exchange with the loader and reports it. Each send and read goes through LoaderLink
 * and, when the link has an observer, is told to it as a WireTransfer with a readable meaning.
 * Replies are classed as they arrive: the last is kept, and so is the first unwanted one. The
 * destructor then sends the finished ExchangeReport with its duration and the line's speed at that
 * moment. It reports success only if Succeed was called before the scope ends, so a scope left
 * early reports failure.
 */
#include "protocol/exchange_scope.h"

#include "protocol/loader_link.h"
#include "protocol/protocol_constants.h"
#include "protocol/read_timeout_guard.h"
#include "protocol/wire_text.h"

#include <vector>

namespace qr5820 {
namespace {

std::string BaudText(const LoaderLink& link) {
    const std::string& settings = link.LineSettingsText();
    // The speed is the part before the first comma; with no comma the whole text is taken.
    return settings.substr(0, settings.find(','));
}

// A single answer byte against the one the read wanted: a NAK is a NAK, any other wrong byte is unexpected.
Reply ReplyOfByte(uint8_t byte, uint8_t wanted) {
    if (byte == kNak) return Reply::Nak;
    if (byte != wanted) return Reply::Unexpected;
    // A wanted byte that is SYN is reported as SYN, and any other wanted byte as ACK.
    return byte == kSyn ? Reply::Syn : Reply::Ack;
}

}  // namespace

const char* ExchangeName(ExchangeKind kind) {
    switch (kind) {
        case ExchangeKind::Entry: return "entry";
        case ExchangeKind::Identity: return "identity read";
        case ExchangeKind::Acknowledgement: return "acknowledgement";
        case ExchangeKind::FirmwareInfo: return "firmware info read";
        case ExchangeKind::BootVersion: return "boot version read";
        case ExchangeKind::SpeedChange: return "speed change";
        case ExchangeKind::Erase: return "erase";
        case ExchangeKind::Block: return "block";
        case ExchangeKind::ChecksumCheck: return "checksum check";
        case ExchangeKind::Finish: return "finish";
        case ExchangeKind::BootPreparation: return "boot preparation";
        case ExchangeKind::BootSpeedChange: return "boot speed change";
        case ExchangeKind::BootFinish: return "boot finish";
        case ExchangeKind::End: return "end";
    }
    // Reached only for a value outside the enumeration.
    return "exchange";
}

ExchangeScope::ExchangeScope(LoaderLink& link, ExchangeKind kind, std::string fields)
    : link_(link), startedMs_(link.LinkClock().TickCountMs()) {
    report_.kind = kind;
    report_.fields = std::move(fields);
}

ExchangeScope::~ExchangeScope() {
    ExchangeObserver* observer = link_.Observer();
    if (!observer) return;
    // A successful exchange reports its last reply. A failed one reports its first unwanted reply,
    // or its last reply if none was unwanted, as when every read was as wanted.
    report_.answer = report_.succeeded || !badSeen_ ? last_ : firstBad_;
    report_.durationMs = link_.LinkClock().TickCountMs() - startedMs_;
    report_.baud = BaudText(link_);
    observer->OnExchange(report_);
}

bool ExchangeScope::Succeed() {
    report_.succeeded = true;
    return true;
}

void ExchangeScope::AddField(const std::string& field) {
    // Fields are joined by ", ": "sector 03" then "confirmed 1 of 2" gives "sector 03, confirmed 1
    // of 2".
    report_.fields += report_.fields.empty() ? field : ", " + field;
}

void ExchangeScope::Note(Reply reply) { last_ = reply; }

void ExchangeScope::NoteUnwanted(Reply reply) {
    Note(reply);
    if (badSeen_) return;
    badSeen_ = true;
    firstBad_ = reply;
}

void ExchangeScope::TellSent(std::span<const uint8_t> bytes, std::optional<uint8_t> key, std::string_view meaning) {
    ExchangeObserver* observer = link_.Observer();
    if (!observer) return;
    WireTransfer transfer;
    transfer.direction = WireDirection::ToRadio;
    transfer.baud = BaudText(link_);
    transfer.key = key;
    transfer.bytes = bytes;
    transfer.meaning = std::string(meaning);
    observer->OnTransfer(transfer);
}

bool ExchangeScope::Send(std::span<const uint8_t> bytes, std::string_view meaning) {
    // The observer hears the bytes before the write, so a failed write is still traced.
    TellSent(bytes, link_.LinkKey(), meaning);
    if (link_.WriteBlock(bytes.data(), static_cast<uint16_t>(bytes.size()))) return true;
    NoteUnwanted(Reply::NotSent);
    return false;
}

bool ExchangeScope::SendByte(uint8_t byte, std::string_view meaning) {
    return Send(std::span<const uint8_t>(&byte, 1), meaning);
}

bool ExchangeScope::SendSeed() {
    const uint8_t seed = link_.LinkSeed();
    // The seed is traced with no key because it goes out plain, unlike the bytes of Send.
    TellSent(std::span<const uint8_t>(&seed, 1), std::nullopt, "seed " + HexByte(seed));
    if (link_.WriteLinkSeed()) return true;
    NoteUnwanted(Reply::NotSent);
    return false;
}

bool ExchangeScope::Receive(std::span<uint8_t> buffer, std::string_view record) {
    return ReceiveInto(buffer, record, std::nullopt);
}

bool ExchangeScope::ReceiveByte(uint8_t wanted) {
    uint8_t answer = 0;
    return ReceiveInto(std::span<uint8_t>(&answer, 1), {}, wanted);
}

bool ExchangeScope::ReceiveInto(std::span<uint8_t> buffer, std::string_view record, std::optional<uint8_t> wantedByte) {
    size_t arrived = 0;
    // A read result of 1 means every byte arrived; otherwise `arrived` tells how many did.
    const bool whole = link_.Read(buffer.data(), static_cast<uint16_t>(buffer.size()), &arrived) == 1;
    Reply reply = Reply::Data;
    if (!whole) reply = arrived == 0 ? Reply::None : Reply::Cut;
    else if (wantedByte) reply = ReplyOfByte(buffer[0], *wantedByte);
    // A whole read is wanted unless a single byte was asked for and another came; a cut or missing
    // read never is.
    const bool wanted = whole && (!wantedByte || buffer[0] == *wantedByte);
    if (wanted) Note(reply);
    else NoteUnwanted(reply);
    // Only a record read whole is kept for the report.
    if (whole && !record.empty()) report_.record.assign(buffer.begin(), buffer.end());

    ExchangeObserver* observer = link_.Observer();
    if (!observer) return wanted;
    // A read cut short leaves its bytes scrambled in the caller's buffer; the observer hears them plain.
    std::vector<uint8_t> plain(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(arrived));
    // Only a cut read needs the key undone here; a whole read is already plain in the buffer.
    if (!whole)
        for (uint8_t& b : plain) b ^= link_.LinkKey();
    WireTransfer transfer;
    transfer.direction = WireDirection::FromRadio;
    transfer.baud = BaudText(link_);
    transfer.key = link_.LinkKey();
    // The transfer points into `plain`, which lives until OnTransfer returns, so an observer that
    // keeps the bytes must copy them.
    transfer.bytes = plain;
    transfer.wanted = buffer.size();
    transfer.reply = reply;
    if (!whole)
        transfer.meaning = arrived == 0 ? "no answer (timeout)"
                                        : std::to_string(arrived) + " of " + std::to_string(buffer.size()) +
                                              " bytes (timeout)";
    else if (buffer.size() == 1) transfer.meaning = AnswerByteText(buffer[0]);
    else if (!record.empty()) transfer.meaning = std::string(record) + " " + PrintableStart(plain);
    else transfer.meaning = std::to_string(buffer.size()) + " bytes";
    observer->OnTransfer(transfer);
    return wanted;
}

bool ExchangeScope::ReceiveByteWithin(uint8_t wanted, int timeoutMs) {
    ReadTimeoutGuard timeout(link_, timeoutMs);
    return ReceiveByte(wanted);
}

}  // namespace qr5820
