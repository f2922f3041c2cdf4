// A window's client pixels (and a scaled window's device pixels): where they
// live, their size, and their present. They live in one place: the memory
// the backend shows the window from when it lends some (so a present only
// names what changed), the core's own otherwise (and a present copies).
#include "core/backend.h"
#include "core/client_pixels.h"
#include "core/painting.h"

#include <algorithm>

namespace w32layer::core {

namespace {

// One of a window's two sets of pixels (client or device), width x height.
struct Store {
    std::uint32_t*& data;
    std::ptrdiff_t& stride;
    bool& lent;
    std::vector<std::uint32_t>& own;
    int width;
    int height;
};

// Puts the pixels in the memory the backend lends (`memory`, null for none),
// with what they showed unless the memory they were in has gone (`lost`), or
// else in the core's own. False when they stay where they are.
bool Place(const Store& s, std::uint32_t* memory, std::ptrdiff_t memoryStride, bool fresh,
           bool& lost) {
    lost = false;
    if (memory != nullptr && !fresh && s.lent) {
        s.data = memory;  // the same memory, perhaps at another address
        s.stride = memoryStride;
        return false;
    }
    lost = s.lent;
    if (memory != nullptr) {
        for (int y = 0; y < s.height; ++y) {
            std::uint32_t* row = memory + y * memoryStride;
            if (!lost && s.data != nullptr) {
                std::copy_n(s.data + y * s.stride, s.width, row);
            } else {
                std::fill_n(row, s.width, 0u);
            }
        }
        std::vector<std::uint32_t>().swap(s.own);
        s.data = memory;
        s.stride = memoryStride;
        s.lent = true;
    } else if (s.lent || s.data == nullptr) {
        s.own.assign(static_cast<std::size_t>(s.width) * s.height, 0);
        s.data = s.own.data();
        s.stride = s.width;
        s.lent = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void ResizePixels(PixelBuffer& buffer, int width, int height) {
    if (buffer.kept != nullptr) {
        ClipKeptCalls(buffer, width, height);  // still kept: what showed stays at the top left
    } else if (buffer.data != nullptr && !buffer.lent) {
        // A fresh buffer, so a large one is given back when the window shrinks;
        // what showed keeps its place at the top left.
        std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < std::min(height, buffer.height); ++y) {
            std::copy_n(buffer.Row(y), std::min(width, buffer.width),
                        resized.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
        buffer.pixels = std::move(resized);
        buffer.data = buffer.pixels.data();
        buffer.stride = width;
    } else {
        // None yet, or lent memory, which is not read again (the backend makes
        // it anew at the new size): PlacePixels finds them a place when used.
        buffer.data = nullptr;
        buffer.stride = 0;
    }
    buffer.lent = false;
    buffer.width = width;
    buffer.height = height;
    buffer.Replaced();
}

void PlaceDevicePixels(Window& window) {
    PixelBuffer& buffer = window.pixels;
    if (buffer.scale.Unit() || buffer.deviceWidth <= 0 || buffer.deviceHeight <= 0) {
        return;
    }
    const auto* backend = backend::CurrentIfStarted();
    std::ptrdiff_t stride = 0;
    bool fresh = false;
    std::uint32_t* lent = nullptr;
    if (backend != nullptr && backend->devicePixels != nullptr) {
        lent = backend->devicePixels(window.hwnd, buffer.deviceWidth, buffer.deviceHeight, stride,
                                     fresh);
    }
    bool lost = false;
    if (!Place({buffer.deviceData, buffer.deviceStride, buffer.deviceLent, buffer.devicePixels,
                buffer.deviceWidth, buffer.deviceHeight},
               lent, stride, fresh, lost) ||
        !lost) {
        return;
    }
    // As for client pixels whose memory has gone: the program paints them again.
    buffer.Replaced();
    Invalidate(window, RECT{0, 0, buffer.width, buffer.height}, true);
}

void PlacePixels(Window& window, bool keep) {
    PlaceClientPixels(window, keep);
    PlaceDevicePixels(window);
}

void SizeDevicePixels(Window& window) {
    PixelBuffer& buffer = window.pixels;
    // Memory lent for the old size is not read again: the backend lends anew.
    std::vector<std::uint32_t>().swap(buffer.devicePixels);
    buffer.deviceData = nullptr;
    buffer.deviceStride = 0;
    buffer.deviceLent = false;
    if (buffer.scale.Unit()) {
        buffer.deviceWidth = 0;
        buffer.deviceHeight = 0;
        return;
    }
    buffer.deviceWidth = buffer.scale.EdgeInt(buffer.width);
    buffer.deviceHeight = buffer.scale.EdgeInt(buffer.height);
}

void PlaceClientPixels(Window& window, bool keep) {
    PixelBuffer& buffer = window.pixels;
    if (buffer.kept != nullptr) {
        if (keep && !buffer.scale.Unit()) {
            return;
        }
        MakeClientPixels(buffer);  // read, or at scale 1 where they are shown
    }
    if (keep && !buffer.scale.Unit() && buffer.data == nullptr && buffer.width > 0 &&
        buffer.height > 0) {
        // Only the device pixels are shown: the client ones wait until read.
        KeepClientPixels(buffer);
        return;
    }
    const auto* backend = backend::CurrentIfStarted();
    std::ptrdiff_t stride = 0;
    bool fresh = false;
    std::uint32_t* lent = nullptr;
    // Lent memory is shown as it is, so it serves only a window drawn at scale 1.
    if (backend != nullptr && backend->clientPixels != nullptr && buffer.width > 0 &&
        buffer.height > 0 && buffer.scale.Unit()) {
        lent = backend->clientPixels(window.hwnd, buffer.width, buffer.height, stride, fresh);
    }
    bool lost = false;
    if (!Place(
            {buffer.data, buffer.stride, buffer.lent, buffer.pixels, buffer.width, buffer.height},
            lent, stride, fresh, lost)) {
        return;
    }
    buffer.Replaced();
    if (lost) {
        // As on Windows when a window's contents are gone: the program paints them again.
        Invalidate(window, RECT{0, 0, buffer.width, buffer.height}, true);
    }
}

}  // namespace w32layer::core

namespace w32layer {

PixelBuffer* WindowClientPixels(HWND hwnd) {
    auto window = core::LookUpWindow(hwnd);
    if (window == nullptr) {
        return nullptr;
    }
    core::PlacePixels(*window);
    return &window->pixels;
}

PixelBuffer* WindowPixels(HWND hwnd) {
    auto window = core::LookUpWindow(hwnd);
    if (window == nullptr) {
        return nullptr;
    }
    core::PlacePixels(*window, true);
    return &window->pixels;
}

void PresentWindow(HWND hwnd) {
    auto window = core::LookUpWindow(hwnd);
    const auto* backend = backend::CurrentIfStarted();
    if (window != nullptr && backend != nullptr) {
        core::PlacePixels(*window, true);
        backend->present(hwnd, window->pixels, window->minimized);
        window->pixels.drawn = false;
        if (!window->minimized) {
            window->pixels.damage.Clear();  // a minimised window shows its changes on restore
        }
    }
}

void PresentIfDrawn(HWND hwnd) {
    auto window = core::LookUpWindow(hwnd);
    if (window != nullptr && window->pixels.drawn) {
        PresentWindow(hwnd);
    }
}

}  // namespace w32layer
