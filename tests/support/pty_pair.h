#pragma once
// A pseudo-terminal whose master side a test drives by hand, standing in for the radio's end of the line.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qr5820::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }

    void Send(const std::vector<uint8_t>& bytes);
    // Everything that arrives within the wait, or up to `count` bytes.
    std::vector<uint8_t> Receive(size_t count, std::chrono::milliseconds wait);
    // The speed the other side has set on the line.
    unsigned SlaveBaud() const;
    // 8 data bits, no parity, 2 stop bits, no hardware flow control.
    bool SlaveIs8N2() const;

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace qr5820::test
