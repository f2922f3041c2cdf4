// The wrapping 32-bit millisecond clock that GetTickCount reads.
#pragma once

#include <windows.h>

#include <cstdint>

namespace w32layer {

// Signed distance from `from` to `to` on the clock: > 0 when `to` is later.
inline std::int32_t TicksUntil(DWORD from, DWORD to) {
    return static_cast<std::int32_t>(to - from);
}

}  // namespace w32layer
