#include "protocol/loader_link.h"

#include "protocol/protocol_constants.h"

#include <algorithm>

namespace qr5820 {
namespace {

// One row per code; codes outside the table mean the first row's speed.
constexpr uint32_t kSpeedCodeBaud[] = {
    /* code 1 */ 19200,
    /* code 2 */ 38400,
    /* code 3 */ 57600,
    /* code 4 */ 115200,
    /* code 5 */ 230400,
    /* code 6 */ 460800,
    /* code 7 */ 921600,
};

}  // namespace

// Up to kEntryAttempts one-byte reads; true once `wanted` arrives.
bool LoaderLink::AwaitByte(uint8_t wanted, int sleepAfterMissMs) {
    for (int attempt = 0; attempt < kEntryAttempts && !StopRequested(); ++attempt) {
        uint8_t b = 0;
        if (Read(&b, 1) && b == wanted) return true;
        LinkClock().SleepMs(static_cast<unsigned>(sleepAfterMissMs));
    }
    return false;
}

int LoaderLink::SetFirstTrialBaud(uint32_t baud) {
    if (baud != 0 && std::find(kTrialBauds.begin(), kTrialBauds.end(), baud) == kTrialBauds.end()) return 0;
    firstTrialBaud_ = baud;
    return 1;
}

std::vector<uint32_t> LoaderLink::TrialBauds() const {
    std::vector<uint32_t> order;
    if (firstTrialBaud_ != 0) order.push_back(firstTrialBaud_);
    for (uint32_t baud : kTrialBauds)
        if (baud != firstTrialBaud_) order.push_back(baud);
    return order;
}

uint32_t BaudForSpeedCode(int speedCode) {
    if (speedCode < 1 || speedCode > static_cast<int>(std::size(kSpeedCodeBaud))) return kSpeedCodeBaud[0];
    return kSpeedCodeBaud[speedCode - 1];
}

uint8_t SeedFromTime(int minute, int second) { return static_cast<uint8_t>(minute + second); }

LoaderLink::LoaderLink(SerialDeviceOpener& devices, Clock& clock) : SerialPort(devices, clock) { linkKey = 0; }

std::string LoaderLink::GetLineSettingsTail() const {
    const size_t comma = lineSettings.find(',', 1);
    return comma == std::string::npos ? std::string() : lineSettings.substr(comma);
}

uint8_t LoaderLink::NewLinkSeed() {
    const MinuteSecond now = clock.LocalMinuteSecond();
    linkSeed = SeedFromTime(now.minute, now.second);
    linkKey = 0;
    return linkSeed;
}

uint8_t LoaderLink::DeriveLinkKey(const uint8_t* identity) {
    uint32_t sum = 0;
    for (int i = kIdentityKeyFirst; i <= kIdentityKeyLast; ++i) sum += identity[i];
    linkKey = static_cast<uint8_t>(sum & 0xFF) ^ linkSeed;
    return linkKey;
}

int LoaderLink::Connect() {
    const int savedTimeout = GetReadTimeout();
    const std::string tail = GetLineSettingsTail();
    NewLinkSeed();
    answeredBaud_ = 0;

    for (uint32_t baud : TrialBauds()) {
        if (StopRequested()) break;
        SetReadTimeout(kEntryReadTimeoutMs);
        SetLineSettings(std::to_string(baud) + tail);
        Delay(kEntrySettleMs);
        if (!WriteBlock(kEntryCommand.data(), static_cast<uint16_t>(kEntryCommand.size()))) {
            SetReadTimeout(savedTimeout);
            return 1;
        }
        if (!AwaitByte(kSyn, kSynRetrySleepMs)) continue;

        // The loader answers ACK at the working speed; the PC sends nothing there.
        SetLineSettings(std::to_string(kWorkingBaud) + tail);
        Delay(kEntrySettleMs);
        if (!AwaitByte(kAck, kAckRetrySleepMs)) continue;

        SetReadTimeout(savedTimeout);
        answeredBaud_ = baud;
        return 0;
    }
    SetReadTimeout(savedTimeout);
    return 1;
}

int LoaderLink::SetSpeed(int speedCode) {
    const int savedTimeout = GetReadTimeout();
    const std::string tail = GetLineSettingsTail();
    SetLineSettings(std::to_string(BaudForSpeedCode(speedCode)) + tail);
    Delay(kSpeedSettleMs);
    SetReadTimeout(savedTimeout);
    return 0;
}

}  // namespace qr5820
