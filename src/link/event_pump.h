#pragma once
// Processing of the calling thread's user-interface events while the link works.
// The desktop program implements it with its toolkit; the command line has no events.

namespace qr5820 {

// The input ranges that DiscardMessages is asked to drop: keyboard, then mouse.
constexpr int kKeyboardMessageFirst = 0x0100;
constexpr int kKeyboardMessageLast = 0x0108;
constexpr int kMouseMessageFirst = 0x0200;
constexpr int kMouseMessageLast = 0x0209;

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles at most one pending event without waiting; drops one pending quit request and one
    // pending system-key command first. Returns nonzero when an event was handled.
    virtual int PumpOneMessage() = 0;
    // Removes queued input events whose numbers lie in first..last (-1: the keyboard range bounds).
    virtual int DiscardMessages(int first, int last) = 0;
};

// For threads and programs that own no window: there is never anything to pump.
class NoEventPump final : public EventPump {
public:
    int PumpOneMessage() override { return 0; }
    int DiscardMessages(int, int) override { return 0; }
};

}  // namespace qr5820
