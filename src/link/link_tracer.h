#pragma once
// An optional listener to the bytes of a link, for protocol traces. It sees the bytes as the protocol
// means them: before scrambling on the way out, after unscrambling on the way in.

#include <cstddef>
#include <cstdint>

namespace qr5820 {

class SerialPort;

class LinkTracer {
public:
    virtual ~LinkTracer() = default;
    // keyed: the link key applied on the wire (the seed byte goes out plain).
    virtual void OnSent(const SerialPort& port, const uint8_t* bytes, size_t count, bool keyed) = 0;
    // count < wanted: the read timed out with only these bytes.
    virtual void OnReceived(const SerialPort& port, const uint8_t* bytes, size_t count, size_t wanted) = 0;
};

}  // namespace qr5820
