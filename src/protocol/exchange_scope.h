#pragma once
// One exchange in progress. Its sends and reads go through the link and are told to the link's observer with
// what they mean; the whole exchange is told when the scope ends. Every exchange of the loader's protocol
// runs in one, so what an observer hears is exactly what went over the wire.

#include "protocol/exchange_observer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qr5820 {

class LoaderLink;

class ExchangeScope {
public:
    ExchangeScope(LoaderLink& link, ExchangeKind kind, std::string fields = {});
    // Tells the exchange: succeeded only when Succeed() was called on the way.
    ~ExchangeScope();
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;

    // Keyed writes (the link key applied on the wire); `meaning` names the bytes for the observer.
    [[nodiscard]] bool Send(std::span<const uint8_t> bytes, std::string_view meaning);
    [[nodiscard]] bool SendByte(uint8_t byte, std::string_view meaning);
    // The link seed, which goes out plain.
    [[nodiscard]] bool SendSeed();
    // An exact-count read within the link's read timeout; `record` names a record read whole ("identity").
    // A read cut short leaves what arrived in `buffer` as it came off the line.
    [[nodiscard]] bool Receive(std::span<uint8_t> buffer, std::string_view record = {});
    // One byte that must be `wanted` (ACK or SYN).
    [[nodiscard]] bool ReceiveByte(uint8_t wanted);
    // The same within `timeoutMs`; the link's read timeout is put back afterwards.
    [[nodiscard]] bool ReceiveByteWithin(uint8_t wanted, int timeoutMs);

    // Marks the exchange as done as wanted; returns true for use in a return statement.
    bool Succeed();
    // Adds to the fields told at the end ("confirmed 1 of 2").
    void AddField(const std::string& field);
    LoaderLink& Link() const { return link_; }

private:
    // Every reply is remembered as the last; one that was not wanted is also kept if it was the first such.
    void Note(Reply reply);
    void NoteUnwanted(Reply reply);
    // key: the link key applied on the wire; none when the bytes go out plain.
    void TellSent(std::span<const uint8_t> bytes, std::optional<uint8_t> key, std::string_view meaning);
    bool ReceiveInto(std::span<uint8_t> buffer, std::string_view record, std::optional<uint8_t> wantedByte);

    LoaderLink& link_;
    ExchangeReport report_;
    uint32_t startedMs_;
    bool badSeen_ = false;
    Reply firstBad_ = Reply::None;
    Reply last_ = Reply::None;
};

}  // namespace qr5820
