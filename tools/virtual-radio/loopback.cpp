/*
 * Acts as a loopback plug on the pseudo-terminal. For each opening of the port it reads a burst,
 * keeps reading during the latency delay, holds the burst for its wire time plus that delay, flips
 * random bits above a chosen baud and writes it back once or twice. Serve repeats this for each
 * open until a stop or, with once, after the first close.
 */
#include "virtual-radio/loopback.h"

#include "virtual-radio/line_speeds.h"

#include <array>
#include <vector>

namespace qr5820::virtual_radio {
namespace {

constexpr std::mt19937::result_type kDamageSeed = 5820;
constexpr std::size_t kBurstLimit = 4096;  // what an adapter's receive buffer holds, roughly

}  // namespace

Loopback::Loopback(const RadioOptions& options, PtyLine& line, const StopSignal& stop, Transcript& transcript)
    : options_(options), line_(line), stop_(stop), transcript_(transcript), random_(kDamageSeed) {}

void Loopback::Serve() {
    for (;;) {
        if (!line_.WaitUntilOpened()) return;
        transcript_.Log(transcript_.Now(), Event::kPortOpened, "", "none");
        if (!EchoUntilClosed()) return;
        transcript_.Log(transcript_.Now(), Event::kPortClosed, "", "none");
        if (options_.once) return;
    }
}

bool Loopback::EchoUntilClosed() {
    using Status = PtyLine::ReadStatus;
    const std::chrono::milliseconds delay{options_.loopback.delayMs};
    std::vector<std::uint8_t> burst(kBurstLimit);
    for (;;) {
        std::size_t count = 0;
        Status status = line_.Read(burst, count, std::nullopt);
        if (status == Status::kStopped) return false;
        // Any status other than data or a stop ends this open with true, so Serve logs a close and
        // waits for the next open.
        if (status != Status::kData) return true;
        const auto first = std::chrono::steady_clock::now();
        const std::int64_t ms = transcript_.Now();
        // The latency timer starts with the burst's first byte; what arrives meanwhile goes back with it.
        while (delay.count() > 0 && count < burst.size() && status == Status::kData) {
            std::size_t more = 0;
            status = line_.Read(std::span(burst).subspan(count), more, first + delay);
            count += more;
        }
        if (status == Status::kStopped) return false;
        // Sampled after the burst is collected, so the echo uses the speed and framing in force
        // when it goes back.
        const PcLineSettings settings = line_.SamplePcLine();
        // In realtime mode the last byte is back when it has crossed the wire, and the timer then runs on top.
        const auto wire = options_.realtime ? WireTime(count, settings.baud) : std::chrono::microseconds{0};
        // Example: 100 bytes at 9600 baud in realtime mode with a 16 ms delay go back about 114.6
        // + 16 ms after the first byte arrived.
        if (!stop_.SleepUntil(first + wire + delay)) return false;
        const std::span<std::uint8_t> echo = std::span(burst).first(count);
        // Damage works in place, so in twice mode the second write sends the same damaged bytes.
        const std::size_t damaged = Damage(echo, settings.baud);
        // A hang-up seen while collecting skips the write; the second copy is written only if the
        // first write succeeded.
        const bool sent = status != Status::kHangUp && line_.Write(echo) && (!options_.loopback.twice || line_.Write(echo));
        const std::string answer = sent ? std::to_string(count) + " bytes" : "none";
        transcript_.Log(ms, Event::kEcho,
                        std::to_string(count) + " bytes at " + std::to_string(settings.baud) + " " + settings.framing,
                        damaged > 0 && sent ? answer + " (" + std::to_string(damaged) + " damaged)" : answer);
        // A failed or skipped write ends this open, returning true so Serve treats it as a close.
        if (!sent) return true;
    }
}

std::size_t Loopback::Damage(std::span<std::uint8_t> bytes, unsigned baud) {
    const LoopbackOptions& loopback = options_.loopback;
    // With damageAboveBaud 115200, a line at 115200 is spared and one at 230400 is not.
    if (loopback.damageRate <= 0 || baud <= loopback.damageAboveBaud) return 0;
    std::bernoulli_distribution hit(loopback.damageRate);
    std::uniform_int_distribution<int> bit(0, 7);
    std::size_t damaged = 0;
    for (std::uint8_t& byte : bytes) {
        if (!hit(random_)) continue;
        // One bit per hit byte: choosing bit 3 turns 0x41 into 0x49.
        byte ^= static_cast<std::uint8_t>(1u << bit(random_));
        ++damaged;
    }
    return damaged;
}

}  // namespace qr5820::virtual_radio
