#include "history/server/server_columns.h"

#include <charconv>
#include <cstdint>

namespace qr5820 {
namespace {

// A field of the record, also one inside a member (the owner's host): Field<&A::b, &B::c>(record).
template <auto Member, auto... Inner>
auto& Field(auto& object) {
    if constexpr (sizeof...(Inner) == 0) {
        return object.*Member;
    } else {
        return Field<Inner...>(object.*Member);
    }
}

template <auto... Path>
std::string GetText(const HistoryRecord& record) { return Field<Path...>(record); }

template <auto... Path>
bool SetText(HistoryRecord& record, const std::string& text) {
    Field<Path...>(record) = text;
    return true;
}

template <auto... Path>
std::string GetNumber(const HistoryRecord& record) { return std::to_string(Field<Path...>(record)); }

template <auto... Path>
bool SetNumber(HistoryRecord& record, const std::string& text) {
    auto& field = Field<Path...>(record);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), field);
    return error == std::errc() && end == text.data() + text.size();
}

template <auto... Path>
std::string GetFlag(const HistoryRecord& record) { return Field<Path...>(record) ? "t" : "f"; }

template <auto... Path>
bool SetFlag(HistoryRecord& record, const std::string& text) {
    Field<Path...>(record) = text == "t";
    return text == "t" || text == "f";
}

std::string GetKind(const HistoryRecord& record) { return RecordKindName(record.kind); }
bool SetKind(HistoryRecord& record, const std::string& text) {
    const auto kind = RecordKindNamed(text);
    if (kind) record.kind = *kind;
    return kind.has_value();
}

std::string GetOutcome(const HistoryRecord& record) { return RecordOutcomeName(record.outcome); }
bool SetOutcome(HistoryRecord& record, const std::string& text) {
    const auto outcome = RecordOutcomeNamed(text);
    if (outcome) record.outcome = *outcome;
    return outcome.has_value();
}

template <auto... Path>
constexpr RecordField Text() { return {GetText<Path...>, SetText<Path...>}; }
template <auto... Path>
constexpr RecordField Number() { return {GetNumber<Path...>, SetNumber<Path...>}; }
template <auto... Path>
constexpr RecordField Flag() { return {GetFlag<Path...>, SetFlag<Path...>}; }
constexpr RecordField kKind{GetKind, SetKind};
constexpr RecordField kOutcome{GetOutcome, SetOutcome};

using R = HistoryRecord;
using P = ProcessIdentity;

constexpr ServerColumn kColumns[] = {
    // column                    type        field
    {"id",                       "uuid",     Text<&R::id>()},
    {"revision",                 "bigint",   Number<&R::revision>()},
    {"kind",                     "text",     kKind},
    {"outcome",                  "text",     kOutcome},
    {"started_ms",               "bigint",   Number<&R::startedMs>()},
    {"ended_ms",                 "bigint",   Number<&R::endedMs>()},
    {"host",                     "text",     Text<&R::host>()},
    {"program",                  "text",     Text<&R::program>()},
    {"program_version",          "text",     Text<&R::programVersion>()},
    {"front_end",                "text",     Text<&R::frontEnd>()},
    {"operator_name",            "text",     Text<&R::operatorName>()},
    {"batch",                    "text",     Text<&R::batch>()},
    {"port_named",               "text",     Text<&R::portNamed>()},
    {"port_device",              "text",     Text<&R::portDevice>()},
    {"usb_vendor",               "text",     Text<&R::usbVendor>()},
    {"usb_product",              "text",     Text<&R::usbProduct>()},
    {"usb_serial",               "text",     Text<&R::usbSerial>()},
    {"slot",                     "text",     Text<&R::slot>()},
    {"model",                    "text",     Text<&R::model>()},
    {"identity_hex",             "text",     Text<&R::identityHex>()},
    {"radio_boot_version",       "text",     Text<&R::radioBootVersion>()},
    {"firmware_type_before",     "text",     Text<&R::firmwareTypeBefore>()},
    {"firmware_version_before",  "text",     Text<&R::firmwareVersionBefore>()},
    {"written_firmware_type",    "text",     Text<&R::writtenFirmwareType>()},
    {"written_firmware_version", "text",     Text<&R::writtenFirmwareVersion>()},
    {"written_boot_version",     "text",     Text<&R::writtenBootVersion>()},
    {"image_source",             "text",     Text<&R::imageSource>()},
    {"image_sha256",             "text",     Text<&R::imageSha256>()},
    {"image_checksum",           "text",     Text<&R::imageChecksum>()},
    {"image_version",            "text",     Text<&R::imageVersion>()},
    {"image_boot_version",       "text",     Text<&R::imageBootVersion>()},
    {"loader_baud",              "bigint",   Number<&R::loaderBaud>()},
    {"transfer_baud",            "bigint",   Number<&R::transferBaud>()},
    {"message",                  "text",     Text<&R::message>()},
    {"failed_step",              "text",     Text<&R::failedStep>()},
    {"cancel_question",          "text",     Text<&R::cancelQuestion>()},
    {"refusal_reason",           "text",     Text<&R::refusalReason>()},
    {"flash_touched",            "boolean",  Flag<&R::flashTouched>()},
    {"blocks_sent",              "integer",  Number<&R::blocksSent>()},
    {"block_count",              "integer",  Number<&R::blockCount>()},
    {"last_block",               "integer",  Number<&R::lastBlock>()},
    {"retries",                  "integer",  Number<&R::retries>()},
    {"erases",                   "integer",  Number<&R::erases>()},
    {"owner_host",               "text",     Text<&R::owner, &P::host>()},
    {"owner_pid",                "bigint",   Number<&R::owner, &P::pid>()},
    {"owner_start_time",         "bigint",   Number<&R::owner, &P::startTime>()},
};

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), or 0.
size_t SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x01 && lead <= 0x7F) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return 0;
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::span<const ServerColumn> ServerColumns() { return kColumns; }

std::string ServerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = SequenceLength(text, at)) {
            out.append(text, at, length);
            at += length;
        } else {
            out += kReplacement;
            ++at;
        }
    }
    return out;
}

}  // namespace qr5820
