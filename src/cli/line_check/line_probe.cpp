#include "cli/line_check/line_probe.h"

#include <chrono>
#include <cmath>

namespace qr5820 {
namespace {

constexpr const char* kLineTail = ",N,8,2";
constexpr double kBitsPerByte = 11;
// Beyond twice the wire time: room for an adapter's latency timer (up to 255 ms on some) and a busy machine.
constexpr int kAnswerAllowanceMs = 300;

int ReadTimeoutMs(size_t bytes, uint32_t baud) {
    return kAnswerAllowanceMs + static_cast<int>(std::ceil(2 * bytes * kBitsPerByte * 1000 / baud));
}

// Sends the bytes and reads as many back; false when they did not all come back in time.
bool RoundTrip(SerialPort& port, const std::vector<uint8_t>& sent, SpeedMeasure& m, std::vector<double>& times) {
    std::vector<uint8_t> back(sent.size());
    port.SetReadTimeout(ReadTimeoutMs(sent.size(), m.speed.baud));
    m.bytesSent += sent.size();
    const auto start = std::chrono::steady_clock::now();
    const bool whole = port.WriteBlock(sent.data(), static_cast<uint16_t>(sent.size())) &&
                       port.Read(back.data(), static_cast<uint16_t>(back.size()));
    const auto end = std::chrono::steady_clock::now();
    if (!whole) return false;
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    for (size_t i = 0; i < sent.size(); ++i) ++(sent[i] == back[i] ? m.bytesIntact : m.bytesDamaged);
    return true;
}

EchoResult ResultOf(const SpeedMeasure& m) {
    if (m.bytesIntact + m.bytesDamaged == 0) return EchoResult::NoEcho;
    return m.bytesDamaged > 0 || m.answerLost ? EchoResult::Damaged : EchoResult::Intact;
}

}  // namespace

SpeedMeasure MeasureSpeed(SerialPort& port, const CheckSpeed& speed, int rounds,
                          const std::function<bool()>& stopRequested) {
    SpeedMeasure m;
    m.speed = speed;
    if (!port.SetLineSettings(std::to_string(speed.baud) + kLineTail)) {
        m.result = EchoResult::Refused;
        return m;
    }
    ReadPriorityHold raised(port);
    size_t offset = 0;
    // Single bytes first: what a write waits for after each block. A lost answer ends the speed, so a line
    // without echo costs one timeout per speed.
    for (size_t size : {size_t{1}, FrameBytes()}) {
        std::vector<double>& times = size == 1 ? m.byteMs : m.frameMs;
        for (int round = 0; round < rounds && !m.answerLost; ++round, offset += size) {
            if ((m.interrupted = stopRequested())) return m;
            m.answerLost = !RoundTrip(port, TestPattern(offset, size), m, times);
        }
    }
    m.result = ResultOf(m);
    return m;
}

}  // namespace qr5820
