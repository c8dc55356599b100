#pragma once

namespace qr5820::virtual_radio {

// SIGUSR1 makes the device vanish, as an adapter pulled out of its socket: the pseudo-terminal's master is
// closed at once, so the program on the other end is hung up and the device node goes away; then the radio
// stops as on SIGTERM (the dump is written). One instance per process, made once the line exists.
class VanishSignal {
public:
    // master: the line's master descriptor, which stays a valid (empty) descriptor after the vanishing.
    explicit VanishSignal(int master);
    ~VanishSignal();
    VanishSignal(const VanishSignal&) = delete;
    VanishSignal& operator=(const VanishSignal&) = delete;
};

}  // namespace qr5820::virtual_radio
