/*
 * Keeps one table of the transcript's events, each with its word, its fields, its possible
 * answers, an optional meaning and an example line, and serves two readers from it. EventName
 * indexes the table by the enum value, and TranscriptHelp walks it to build the help text. A
 * compile-time check requires the rows to sit in enum order with exactly one per event, which is
 * what lets the lookup index directly without a search. A new event needs its enumerator and a row
 * at the same position.
 */
#include "virtual-radio/transcript_events.h"

#include <cstddef>
#include <iterator>

namespace qr5820::virtual_radio {
namespace {

// One row per event; every field except event is help or transcript text, and event is compared
// with the row's position by the check below.
struct EventRow {
    Event event;
    std::string_view name;
    std::string_view fields;    // as placeholders; empty: the event has none
    // The possible answers, comma-separated, exactly as they are printed after "->".
    std::string_view answers;
    std::string_view meaning;   // of the fields or the answers; may be empty
    // A complete transcript line; the help always prints it after "e.g.".
    std::string_view example;
};

// Row i must describe the event whose value is i, or the build fails at the static_assert.
constexpr EventRow kEvents[] = {
    {Event::kPortOpened, "port-opened", "", "none", "", "10 port-opened -> none"},
    {Event::kPortClosed, "port-closed", "", "none", "", "9120 port-closed -> none"},
    {Event::kIgnored, "ignored", "COUNT bytes at BAUD FRAMING", "none",
     "bytes not heard: the other end's speed or framing (8N1, 7E1, ...) is not the radio's",
     "12 ignored 8 bytes at 9600 8N1 -> none"},
    {Event::kEcho, "echo", "COUNT bytes at BAUD FRAMING", "COUNT bytes, none",
     "loopback mode: a burst of bytes and the other end's settings; (N damaged) when bytes went back changed",
     "15 echo 135 bytes at 230400 8N2 -> 135 bytes (3 damaged)"},
    {Event::kEntry, "entry", "BAUD", "SYN+ACK, SYN+garbled, SYN, none",
     "BAUD: the entry baud; SYN+garbled: the other end did not follow to 19200", "301 entry 38400 -> SYN+ACK"},
    {Event::kIdentity, "identity", "", "48 bytes", "", "303 identity -> 48 bytes"},
    {Event::kSeed, "seed", "SEED key KEY", "none", "the seed as it came and the link key it gives",
     "403 seed 0x33 key 0xA7 -> none"},
    {Event::kAck, "ack", "[confirmation 1|2]", "ACK, none", "a confirmation of the speed change just made",
     "429 ack confirmation 1 -> ACK"},
    {Event::kBootVersion, "boot-version", "", "16 bytes, none", "", "405 boot-version -> 16 bytes"},
    {Event::kFirmwareInfo, "fw-info", "", "16 bytes, none", "", "406 fw-info -> 16 bytes"},
    {Event::kSpeed, "speed", "CODE BAUD", "ACK, NAK", "the speed code and its baud", "404 speed 5 230400 -> ACK"},
    {Event::kBootSpeed, "boot-speed", "CODE BAUD", "none", "the speed code and its baud",
     "9050 boot-speed 4 115200 -> none"},
    {Event::kErase, "erase", "DIGITS", "ACK, NAK", "the sector's two digits as they came", "1523 erase 11 -> ACK"},
    {Event::kBlock, "block", "N ADDRESS LENGTH", "ACK, NAK, garbled, none",
     "N: the block's number in the session, from 1; the block faults count the same way",
     "1530 block 1 0x08008000 128 -> ACK"},
    {Event::kVerify, "verify", "FIRST LAST SUM OWN", "ACK, NAK",
     "the range, the sum asked for, the radio's own sum (none outside the flash)",
     "9000 verify 0x08008000 0x080FFFEF 0x1234 0x1234 -> ACK"},
    {Event::kFinish, "finish", "", "ACK, NAK", "", "9001 finish -> ACK"},
    {Event::kBootPrepare, "boot-prepare", "", "ACK", "", "9040 boot-prepare -> ACK"},
    {Event::kBootFinish, "boot-finish", "", "ACK", "", "9100 boot-finish -> ACK"},
    {Event::kEnd, "end", "", "ACK, NAK", "", "9101 end -> ACK"},
    {Event::kUnknown, "unknown", "BYTES", "none", "the byte(s) in hex, skipped", "77 unknown 0x99 -> none"},
    {Event::kLink, "link", "PATH", "none", "--link: the link to the device has been made",
     "0 link /tmp/slots/port1 -> none"},
    {Event::kControl, "control", "COMMAND", "none",
     "--control: a bench command as it came (arrive [BAUD], leave, pull)", "5200 control leave -> none"},
    {Event::kTimeout, "timeout", "COMMAND", "none",
     "the command byte whose arguments did not all arrive within a second; dropped", "2100 timeout 0x58 -> none"},
};

// Rows in the order of the enum, one for each event, so that an event's row is found by its value.
constexpr bool RowsFollowTheEnum() {
    for (std::size_t i = 0; i < std::size(kEvents); ++i) {
        // Catches a row out of place: if kSeed sat at index 5, static_cast<Event>(5) is kIdentity
        // and the check fails.
        if (kEvents[i].event != static_cast<Event>(i)) return false;
    }
    // Catches a missing trailing row: with only 22 rows, kTimeout (value 22) would have no row of
    // its own.
    return std::size(kEvents) == static_cast<std::size_t>(Event::kTimeout) + 1;
}
// A mismatch stops the build instead of printing the wrong word at run time.
static_assert(RowsFollowTheEnum());

}  // namespace

// Direct indexing works because the assert guarantees that row i describes event i.
std::string_view EventName(Event event) { return kEvents[static_cast<std::size_t>(event)].name; }

std::string TranscriptHelp() {
    std::string text =
        "One line per exchange, values unscrambled, flushed line by line:\n"
        "  MS EVENT [FIELDS] -> ANSWER [(CAUSE)]\n"
        "MS: milliseconds since the program started, when the command's first byte arrived. Any answer is\n"
        "'garbled' when sent while the other end listened at another speed, and 'none' when the port had been\n"
        "closed. A refusal or silence with a cause names it: (fault), (hang-up), (checksum), (bad length),\n"
        "(outside flash), (not erased), (no such sector), (sum differs), (away): the radio has left (--control).\n"
        "The events:\n";
    // Each event yields two or three lines. For example, identity gives "  identity -> 48 bytes"
    // and then "      e.g. 303 identity -> 48 bytes", with no meaning line because its meaning is
    // empty.
    for (const EventRow& row : kEvents) {
        text += "  " + std::string(row.name);
        // Events without fields go straight to "->", so their lines carry no double space.
        if (!row.fields.empty()) text += " " + std::string(row.fields);
        text += " -> " + std::string(row.answers) + "\n";
        if (!row.meaning.empty()) text += "      " + std::string(row.meaning) + "\n";
        text += "      e.g. " + std::string(row.example) + "\n";
    }
    return text;
}

}  // namespace qr5820::virtual_radio
