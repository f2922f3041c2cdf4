// A window's client pixels: where they live, their size, and their present.
// They live in one place: the memory the backend shows the window from when
// it lends some (so a present only names what changed), the core's own
// otherwise (and a present copies).
#include "core/backend.h"
#include "core/client_pixels.h"
#include "core/painting.h"

#include <algorithm>

namespace w32layer::core {

void ResizePixels(PixelBuffer& buffer, int width, int height) {
    if (buffer.data != nullptr && !buffer.lent) {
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

void PlacePixels(Window& window) {
    PixelBuffer& buffer = window.pixels;
    const auto* backend = backend::CurrentIfStarted();
    std::ptrdiff_t stride = 0;
    bool fresh = false;
    std::uint32_t* lent = nullptr;
    // Lent memory is shown as it is, so it serves only a window drawn at scale 1.
    if (backend != nullptr && backend->clientPixels != nullptr && buffer.width > 0 &&
        buffer.height > 0 && buffer.scale.Unit()) {
        lent = backend->clientPixels(window.hwnd, buffer.width, buffer.height, stride, fresh);
    }
    if (lent != nullptr && !fresh && buffer.lent) {
        buffer.data = lent;
        buffer.stride = stride;
        return;
    }
    const bool lost = buffer.lent;  // the memory it was in has gone
    if (lent != nullptr) {
        if (!lost && buffer.data != nullptr) {
            for (int y = 0; y < buffer.height; ++y) {
                std::copy_n(buffer.Row(y), buffer.width, lent + y * stride);
            }
        } else {
            for (int y = 0; y < buffer.height; ++y) {
                std::fill_n(lent + y * stride, buffer.width, 0u);
            }
        }
        std::vector<std::uint32_t>().swap(buffer.pixels);
        buffer.data = lent;
        buffer.stride = stride;
        buffer.lent = true;
    } else if (buffer.lent || buffer.data == nullptr) {
        buffer.pixels.assign(static_cast<std::size_t>(buffer.width) * buffer.height, 0);
        buffer.data = buffer.pixels.data();
        buffer.stride = buffer.width;
        buffer.lent = false;
    } else {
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

void PresentWindow(HWND hwnd) {
    auto window = core::LookUpWindow(hwnd);
    const auto* backend = backend::CurrentIfStarted();
    if (window != nullptr && backend != nullptr) {
        core::PlacePixels(*window);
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
