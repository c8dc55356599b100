#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qr5820 {

// The updater's side of the line, as plainly as termios allows: raw, 8 data bits, no parity, two stop bits,
// the link key applied to what it writes and reads.
class PtyClient {
public:
    PtyClient() = default;
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool Open(const std::string& path);
    void Close();

    // Sets the speed; one stop bit when `twoStopBits` is false.
    bool SetLine(unsigned baud, bool twoStopBits = true);

    void SetKey(std::uint8_t key);

    // Drops unread input (as the updater does before every write), then writes the bytes XORed with the key.
    bool Write(const std::vector<std::uint8_t>& plain);

    // Writes one byte as it is: the seed.
    bool WriteRaw(std::uint8_t byte);

    // Up to `count` bytes, key removed; fewer when `limit` passes or the line goes dead first.
    std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds limit);

    // The same, as the bytes were on the wire.
    std::vector<std::uint8_t> ReadRaw(std::size_t count, std::chrono::milliseconds limit);

private:
    int fd_ = -1;
    std::uint8_t key_ = 0;
};

}  // namespace qr5820
