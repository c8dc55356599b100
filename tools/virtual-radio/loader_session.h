#pragma once

#include "virtual-radio/flash.h"
#include "virtual-radio/options.h"
#include "virtual-radio/radio_uart.h"
#include "virtual-radio/transcript.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qr5820::virtual_radio {

// One connection with the radio's flash loader, from its idle state to the end of the session that the entry
// command opens.
class LoaderSession {
public:
    // kLeft: the radio left (or a new one arrived) during the session.
    enum class Outcome { kEnded, kPortClosed, kStopped, kHungUp, kLeft };

    LoaderSession(RadioUart& uart, Flash& flash, const RadioOptions& options, Transcript& transcript);

    // Waits for the entry command, then serves the session's commands until the end command, a closed port,
    // a stop, or a hang-up fault.
    Outcome Run();

    // True once the entry command was answered with SYN and ACK.
    bool Began() const;

private:
    bool AwaitEntry();
    bool Enter(std::int64_t ms);
    void Dispatch(std::uint8_t command, std::int64_t ms);

    void OnAck(std::int64_t ms);
    void OnIdentity(std::int64_t ms);
    void OnBootVersion(std::int64_t ms);
    void OnFirmwareInfo(std::int64_t ms);
    void OnSpeed(std::int64_t ms);
    void OnErase(std::int64_t ms);
    void OnBlock(std::int64_t ms);
    void OnVerify(std::int64_t ms);
    void OnFinish(std::int64_t ms);
    void OnBootCommand(std::int64_t ms);
    void OnBootSpeed(std::int64_t ms);
    void OnEnd(std::int64_t ms);

    void SendRecord(std::int64_t ms, Event event, std::span<const std::uint8_t> record, bool silent);
    bool ReadArguments(std::span<std::uint8_t> bytes, std::uint8_t command, std::int64_t ms, Deadline deadline);
    bool Arrived(RadioUart::Status status, std::uint8_t command, std::int64_t ms);
    std::string Reply(std::span<const std::uint8_t> bytes, std::string_view name);
    std::string Reply(std::uint8_t byte, std::string_view name);
    void Log(std::int64_t ms, Event event, std::string_view details, std::string_view answer,
             std::string_view reason = {});

    RadioUart& uart_;
    Flash& flash_;
    const RadioOptions& options_;
    Transcript& transcript_;
    std::optional<Outcome> outcome_;
    bool began_ = false;
    std::uint32_t blocksReceived_ = 0;  // in this session: the number (from 1) the block faults aim at
    int confirmationsDue_ = 0;          // after a speed change, the next 0x06 bytes are its confirmations
};

}  // namespace qr5820::virtual_radio
