#pragma once

#include <string>
#include <string_view>

namespace qr5820::virtual_radio {

// The kinds of transcript line, one per exchange or line event.
enum class Event {
    kPortOpened,
    kPortClosed,
    kIgnored,
    kEcho,
    kEntry,
    kIdentity,
    kSeed,
    kAck,
    kBootVersion,
    kFirmwareInfo,
    kSpeed,
    kBootSpeed,
    kErase,
    kBlock,
    kVerify,
    kFinish,
    kBootPrepare,
    kBootFinish,
    kEnd,
    kUnknown,
    kLink,
    kControl,
    kTimeout,  // the last: the event table checks its rows against it
};

// The event's word in the transcript ("block", "fw-info").
std::string_view EventName(Event event);

// The transcript's format for the help text: the line layout, then each event with its fields, its answers
// and an example line. The event words come from the same table as EventName, so none goes unexplained.
std::string TranscriptHelp();

}  // namespace qr5820::virtual_radio
