/*
 * Extends the serial port with loader entry, local speed switching and the link seed and key.
 * Connect walks the trial speeds and calls TryEntryAt at each one. Each try sends the entry
 * command at the trial speed, waits for SYN, moves the line to 19200 and waits for ACK. The text
 * after the speed in the line settings is kept as a tail and reused for every speed. NewLinkSeed
 * must come before DeriveLinkKey, because the key XORs identity bytes with the current seed;
 * Connect calls NewLinkSeed.
 */
#include "protocol/loader_link.h"

#include "protocol/exchange_scope.h"
#include "protocol/protocol_constants.h"
#include "protocol/read_timeout_guard.h"

#include <algorithm>

namespace qr5820 {
namespace {

// Up to kEntryAttempts one-byte reads; true once `wanted` arrives.
bool AwaitByte(ExchangeScope& entry, uint8_t wanted, int sleepAfterMissMs, const std::function<bool()>& stop) {
    // The stop check runs before each read, and each miss sleeps before the next attempt.
    for (int attempt = 0; attempt < kEntryAttempts && !(stop && stop()); ++attempt) {
        if (entry.ReceiveByte(wanted)) return true;
        entry.Link().LinkClock().SleepMs(static_cast<unsigned>(sleepAfterMissMs));
    }
    return false;
}

}  // namespace

int LoaderLink::SetFirstTrialBaud(uint32_t baud) {
    // 0 is accepted and restores the usual order. An unknown speed leaves the setting unchanged.
    if (baud != 0 && std::find(kTrialBauds.begin(), kTrialBauds.end(), baud) == kTrialBauds.end()) return 0;
    firstTrialBaud_ = baud;
    return 1;
}

std::vector<uint32_t> LoaderLink::TrialBauds() const {
    std::vector<uint32_t> order;
    // With 38400 first, the order becomes 38400, 9600, 19200, 4800, 2400, 1200, 57600.
    if (firstTrialBaud_ != 0) order.push_back(firstTrialBaud_);
    for (uint32_t baud : kTrialBauds)
        if (baud != firstTrialBaud_) order.push_back(baud);
    return order;
}

// At most 59 + 59 = 118, so the value fits in a byte.
uint8_t SeedFromTime(int minute, int second) { return static_cast<uint8_t>(minute + second); }

LoaderLink::LoaderLink(SerialDeviceOpener& devices, Clock& clock) : SerialPort(devices, clock) {}

std::string LoaderLink::LineSettingsTail() const {
    const std::string& settings = LineSettingsText();
    // The search starts at index 1, so "9600,N,8,1" yields ",N,8,1". Settings without a comma give
    // an empty tail.
    const size_t comma = settings.find(',', 1);
    return comma == std::string::npos ? std::string() : settings.substr(comma);
}

uint8_t LoaderLink::NewLinkSeed() {
    const MinuteSecond now = LinkClock().LocalMinuteSecond();
    SetLinkSeed(SeedFromTime(now.minute, now.second));
    // Clears the key so that no key derived from an earlier seed survives.
    SetLinkKey(0);
    return LinkSeed();
}

uint8_t LoaderLink::DeriveLinkKey(const uint8_t* identity) {
    uint32_t sum = 0;
    // Reads bytes 32..43, so `identity` must hold at least 44 bytes. For example, a sum of 0x3A5
    // keeps 0xA5, and 0xA5 ^ seed 0x30 = 0x95.
    for (int i = kIdentityKeyFirst; i <= kIdentityKeyLast; ++i) sum += identity[i];
    SetLinkKey(static_cast<uint8_t>(sum & 0xFF) ^ LinkSeed());
    return LinkKey();
}

// One trial speed: the entry command, SYN at that speed, then ACK at the working speed (the PC sends nothing
// there). lineFailed: the line refused a speed, which ends the search.
bool LoaderLink::TryEntryAt(uint32_t baud, const std::string& tail, bool& lineFailed) {
    ExchangeScope entry(*this, ExchangeKind::Entry, "at " + std::to_string(baud) + " baud");
    (void)SetReadTimeout(kEntryReadTimeoutMs);
    // A failed send below is also treated as a line failure.
    lineFailed = !SetLineSettings(std::to_string(baud) + tail);
    if (lineFailed) return false;
    Delay(kEntrySettleMs);
    if (!entry.Send(kEntryCommand, "entry command")) {
        lineFailed = true;
        return false;
    }
    if (!AwaitByte(entry, kSyn, kSynRetrySleepMs, stopRequested_)) return false;
    // Moves to the working speed before the ACK arrives; the PC sends nothing in between.
    lineFailed = !SetLineSettings(std::to_string(kWorkingBaud) + tail);
    if (lineFailed) return false;
    Delay(kEntrySettleMs);
    if (!AwaitByte(entry, kAck, kAckRetrySleepMs, stopRequested_)) return false;
    return entry.Succeed();
}

int LoaderLink::Connect() {
    // Restores the timeout that TryEntryAt overwrites on each try.
    ReadTimeoutGuard timeout(*this, GetReadTimeout());
    const std::string tail = LineSettingsTail();
    NewLinkSeed();
    // Reset here so that a failed Connect reports 0.
    answeredBaud_ = 0;

    for (uint32_t baud : TrialBauds()) {
        if (StopRequested()) break;
        bool lineFailed = false;
        if (TryEntryAt(baud, tail, lineFailed)) {
            answeredBaud_ = baud;
            return 0;
        }
        // A line failure ends the whole search, while a silent loader only moves the search on to
        // the next speed.
        if (lineFailed) return 1;
    }
    return 1;
}

int LoaderLink::SetSpeed(int speedCode) {
    ReadTimeoutGuard timeout(*this, GetReadTimeout());
    // An unknown code falls back to 19200 through BaudForSpeedCode. The settle delay runs even
    // when the settings fail.
    const bool set = SetLineSettings(std::to_string(BaudForSpeedCode(speedCode)) + LineSettingsTail());
    Delay(kSpeedSettleMs);
    return set ? 0 : 1;
}

}  // namespace qr5820
