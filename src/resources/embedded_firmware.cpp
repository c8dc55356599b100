/*
 * Exposes the built-in firmware as the span between two extern symbols that mark its first byte
 * and its end.
 */
#include "resources/embedded_firmware.h"

extern "C" {
extern const uint8_t qr5820_embedded_firmware_begin[];
extern const uint8_t qr5820_embedded_firmware_end[];
}

namespace qr5820 {

std::span<const uint8_t> EmbeddedFirmware() {
    return {qr5820_embedded_firmware_begin, qr5820_embedded_firmware_end};
}

}  // namespace qr5820
