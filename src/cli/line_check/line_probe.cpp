#include "cli/line_check/line_probe.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qr5820 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLineTail = ",N,8,2";
constexpr double kBitsPerByte = 11;
// Beyond twice the wire time: room for an adapter's latency timer (up to 255 ms on some) and a busy machine.
constexpr int kAnswerAllowanceMs = 300;
// After a whole answer, bytes beyond it are waited for two byte times and this; after a speed's last round
// longer, as a latency timer may hold them back.
constexpr int kExtraWaitMs = 2;
constexpr int kLastExtraWaitMs = 50;
constexpr size_t kExtraReadLimit = 512;

int WireMs(size_t bytes, uint32_t baud) { return static_cast<int>(std::ceil(bytes * kBitsPerByte * 1000 / baud)); }

int ReadTimeoutMs(size_t bytes, uint32_t baud) { return kAnswerAllowanceMs + 2 * WireMs(bytes, baud); }

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads up to `count` bytes into `into` within ms; returns how many arrived.
size_t ReadSome(SerialPort& port, uint8_t* into, size_t count, int ms) {
    size_t arrived = 0;
    port.SetReadTimeout(ms);
    (void)port.Read(into, static_cast<uint16_t>(count), &arrived);
    return arrived;
}

// Bytes that come back beyond an answer, within waitMs.
size_t ExtraBytes(SerialPort& port, uint32_t baud, int waitMs) {
    std::vector<uint8_t> extra(kExtraReadLimit);
    return ReadSome(port, extra.data(), extra.size(), waitMs + WireMs(2, baud));
}

// Sends the bytes and reads as many back, then what comes beyond them; false when the answer did not come
// back whole in time (late or lost), which ends the speed's rounds.
bool RoundTrip(SerialPort& port, const std::vector<uint8_t>& sent, bool lastRound, int lateGraceMs,
               SpeedMeasure& m, std::vector<double>& times) {
    const size_t n = sent.size();
    std::vector<uint8_t> back(n);
    m.bytesSent += n;
    const auto start = Clock::now();
    size_t arrived = 0;
    if (port.WriteBlock(sent.data(), static_cast<uint16_t>(n)))
        arrived = ReadSome(port, back.data(), n, ReadTimeoutMs(n, m.speed.baud));
    const bool inTime = arrived == n;
    if (!inTime && !port.DeviceVanished() && lateGraceMs > 0)
        arrived += ReadSome(port, back.data() + arrived, n - arrived, lateGraceMs);
    const double ms = MsSince(start);
    // Read() leaves a short answer scrambled; with no link key in force that is the bytes as they came.
    for (size_t i = 0; i < arrived; ++i) ++(sent[i] == back[i] ? m.bytesIntact : m.bytesDamaged);
    m.bytesMissing += n - arrived;
    if (inTime) {
        times.push_back(ms);
        m.bytesExtra += ExtraBytes(port, m.speed.baud, lastRound ? kLastExtraWaitMs : kExtraWaitMs);
        return true;
    }
    if (arrived == n) m.lateMs = std::max(m.lateMs, ms);
    else m.answerLost = true;
    return false;
}

}  // namespace

EchoResult ResultOf(const SpeedMeasure& m, bool deviceGone, bool refused) {
    if (deviceGone) return EchoResult::Gone;
    if (refused) return EchoResult::Refused;
    if (m.bytesIntact + m.bytesDamaged == 0) return EchoResult::NoEcho;
    if (m.bytesMissing > 0) return EchoResult::Lost;
    if (m.lateMs > 0) return EchoResult::Late;
    if (m.bytesDamaged > 0) return EchoResult::Damaged;
    if (m.bytesExtra > 0) return EchoResult::Extra;
    return EchoResult::Intact;
}

SpeedMeasure MeasureSpeed(SerialPort& port, const CheckSpeed& speed, int rounds, int lateGraceMs,
                          const std::function<bool()>& stopRequested) {
    SpeedMeasure m;
    m.speed = speed;
    if (!port.SetLineSettings(std::to_string(speed.baud) + kLineTail)) {
        m.result = ResultOf(m, port.DeviceVanished(), true);
        return m;
    }
    ReadPriorityHold raised(port);
    size_t offset = 0;
    // Single bytes first: what a write waits for after each block. An answer not back in time ends the speed,
    // so a line without echo costs one timeout (and the grace for a late one) per speed.
    bool inTime = true;
    for (size_t size : {size_t{1}, FrameBytes()}) {
        std::vector<double>& times = size == 1 ? m.byteMs : m.frameMs;
        for (int round = 0; round < rounds && inTime; ++round, offset += size) {
            if ((m.interrupted = stopRequested())) return m;
            inTime = RoundTrip(port, TestPattern(offset, size), round + 1 == rounds, lateGraceMs, m, times);
        }
    }
    m.result = ResultOf(m, port.DeviceVanished(), false);
    return m;
}

}  // namespace qr5820
