// What the window core and the software GDI share: the client-area pixels of
// a window. The core owns them (and resizes them with the window); GDI draws
// into them through a window DC and asks the core to show them when done.
#pragma once

#include <windows.h>

#include "shared/damage.h"
#include "shared/device_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace w32layer::gdi {
struct ShownPicture;
struct KeptCalls;
}  // namespace w32layer::gdi

namespace w32layer {

// Pixels are 0x00RRGGBB, rows top-down, width * height of them, `stride`
// pixels from one row to the next. They live in one place: memory the backend
// shows from (on SDL2 the window surface), or `pixels` when it lends none.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::uint32_t* data = nullptr;
    std::ptrdiff_t stride = 0;
    bool lent = false;                  // data is the backend's
    std::vector<std::uint32_t> pixels;  // the core's own, empty while lent
    // What changed since they were last shown, in client rectangles; added to
    // by whatever writes them, cleared once shown, so an idle program that
    // redraws the same picture costs no comparison.
    Damage damage;
    // The recorded picture GDI last painted here whole, which the pixels show;
    // dropped by anything else that writes them or changes their size.
    std::shared_ptr<gdi::ShownPicture> picture;
    // At a scale other than 1, until something reads the client pixels, they
    // are not made: `data` stays null and these calls, painted on black at
    // 1x, give them (MakeClientPixels). Null when the pixels are made.
    std::shared_ptr<gdi::KeptCalls> kept;
    // A drawing call on a window DC since they were last shown, even one that
    // changed nothing: what the program drew is shown once, when it gives the
    // DC back or a box opens.
    bool drawn = false;
    std::uint32_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    // Rewritten or resized by other means than a recorded picture.
    void Replaced() {
        picture.reset();
        damage.SetEverywhere();
    }
    // At a scale other than 1 the window's picture is also painted, from the
    // same calls, in device pixels (deviceWidth * deviceHeight of them), which
    // the backend shows; the client pixels stay what the program reads back
    // (made only once something reads them, see `kept`).
    // Damage is still listed in client rectangles. None at scale 1. Like the
    // client pixels they live in one place: memory the backend shows from (on
    // SDL2 the window surface), or `devicePixels` when it lends none. Reach
    // them through Device() alone.
    DeviceScale scale;
    int deviceWidth = 0;
    int deviceHeight = 0;
    std::uint32_t* deviceData = nullptr;
    std::ptrdiff_t deviceStride = 0;
    bool deviceLent = false;                  // deviceData is the backend's
    std::vector<std::uint32_t> devicePixels;  // the core's own, empty while lent
    struct Pixels {
        std::uint32_t* data = nullptr;  // null when there are none
        std::ptrdiff_t stride = 0;
        int width = 0;
        int height = 0;
        bool lent = false;
        std::uint32_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    };
    Pixels Device() const {
        return {deviceData, deviceStride, deviceWidth, deviceHeight, deviceLent};
    }
};

// The device rectangle that holds everything drawn inside a client rectangle
// (a scaled one-pixel line may reach one device pixel past its client span).
inline RECT DeviceRect(const PixelBuffer& buffer, const RECT& client) {
    const DeviceScale& s = buffer.scale;
    const int reach = s.Unit() ? 0 : s.LineWidth();
    RECT out{s.EdgeInt(client.left), s.EdgeInt(client.top), s.EdgeInt(client.right) + reach,
             s.EdgeInt(client.bottom) + reach};
    out.left = std::max<LONG>(out.left, 0);
    out.top = std::max<LONG>(out.top, 0);
    out.right = std::min<LONG>(out.right, s.Unit() ? buffer.width : buffer.deviceWidth);
    out.bottom = std::min<LONG>(out.bottom, s.Unit() ? buffer.height : buffer.deviceHeight);
    return out;
}

// From now on the client pixels, none yet (all black), are kept as calls.
void KeepClientPixels(PixelBuffer& window);
// Kept client pixels (PixelBuffer::kept) painted now, in the core's own memory.
void MakeClientPixels(PixelBuffer& window);
// A kept call draws no further than `width` x `height` (the window shrank):
// what lay outside is gone, as from made pixels.
void ClipKeptCalls(PixelBuffer& window, int width, int height);

// After a change of scale: the recorded picture the window shows, painted again
// in its device pixels at the new scale, so that it keeps its picture. False,
// and nothing done, when no recorded picture covers the whole window.
bool RepaintAtScale(PixelBuffer& window);

}  // namespace w32layer
