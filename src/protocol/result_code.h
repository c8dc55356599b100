#pragma once
// The result of one Write operation; 0 means none. Written only on failure and only tested for equality.

#include <cstdint>

namespace qr5820 {

using ResultCode = int32_t;

constexpr ResultCode ResultNone            = 0;
constexpr ResultCode ResultPortOpenFailed  = static_cast<ResultCode>(0xFFFF0001u);
constexpr ResultCode ResultPortCloseFailed = static_cast<ResultCode>(0xFFFF0002u);
constexpr ResultCode ResultLoaderNotFound  = static_cast<ResultCode>(0xFFFF0005u);
constexpr ResultCode ResultWrongModel      = static_cast<ResultCode>(0xFFFF0006u);
constexpr ResultCode ResultNoResponse      = static_cast<ResultCode>(0xFFFF0007u);
constexpr ResultCode ResultCanceled        = static_cast<ResultCode>(0xFFFF0010u);
constexpr ResultCode ResultVerifyFailed    = static_cast<ResultCode>(0xFFFF0012u);
// A person stopped the Write after the flash was touched (only front ends with a WriteObserver allow it).
constexpr ResultCode ResultAbandoned       = static_cast<ResultCode>(0xFFFF0020u);

// Writes code through the pointer when there is one.
inline void SetResult(ResultCode* out, ResultCode code) {
    if (out) *out = code;
}

}  // namespace qr5820
