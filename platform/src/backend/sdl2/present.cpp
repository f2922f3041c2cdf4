/*
 * Puts a window's picture on the screen by one of two routes: the window's `picture` when it has
 * one, else SDL's window surface, which may itself be the memory the pixels were drawn into.
 * Lending or presenting marks the surface's userdata with the window's record, and later calls
 * compare that mark to tell a known surface from one SDL has made since. The hasShown flag and the
 * last shown size, kept in SdlWindow, decide between a full present and one of the damaged
 * rectangles.
 */
#include "backend/sdl2/present.h"

#include "backend/sdl2/x11_connection.h"
#include "shared/say_once.h"

#include <algorithm>
#include <cstring>

namespace w32layer::backend::sdl2 {
namespace {

// What the surface shows: the device pixels of a scaled window, else the client pixels.
struct ShownPixels {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    bool lent = false;  // in memory the backend lent
};
ShownPixels PixelsToShow(const PixelBuffer& buffer) {
    if (!buffer.scale.Unit()) {
        const PixelBuffer::Pixels device = buffer.Device();
        return {device.data, device.stride, device.width, device.height, device.lent};
    }
    return {buffer.data, buffer.stride, buffer.width, buffer.height, buffer.lent};
}

// The window surface as memory for width x height pixels drawn at `scaled`
// or not, when they can live in it as they are: 0x00RRGGBB words, no
// locking, the surface's size, not SDL's Wayland picture.
std::uint32_t* LendSurface(HWND hwnd, bool scaled, int width, int height, std::ptrdiff_t& stride,
                           bool& fresh) {
    auto found = Windows().find(hwnd);
    // Unit() == scaled is a mismatch: a window at scale 1 lends only client pixels, a scaled one
    // only device pixels, so asking for the other kind gets null.
    if (found == Windows().end() || found->second.scale.Unit() == scaled || found->second.picture) {
        return nullptr;
    }
    SdlWindow& sdl = found->second;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    // The pitch counts bytes and the stride handed back counts 32-bit words, so the pitch must
    // divide by 4: 416 bytes give a stride of 104.
    if (surface == nullptr || SDL_MUSTLOCK(surface) ||
        surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->w != width ||
        surface->h != height || surface->pitch % 4 != 0) {
        return nullptr;
    }
    // A surface SDL has just made has no userdata, so a missing mark means memory this window has
    // not used. The mark is set here, before anything is shown, so ShowPixels could no longer tell
    // that the surface is new; clearing hasShown makes its next present a full one.
    fresh = surface->userdata != &sdl;
    if (fresh) {
        surface->userdata = &sdl;
        sdl.hasShown = false;
    }
    stride = surface->pitch / 4;
    return static_cast<std::uint32_t*>(surface->pixels);
}

// Writes device rectangle `rect` of the pixels into the surface; returns the
// part of the surface written.
SDL_Rect CopyIntoSurface(SDL_Surface* surface, const ShownPixels& pixels, RECT rect) {
    // Clipped to both the picture and the surface, as their sizes can differ. With a 40x30 picture
    // on a 64x64 surface, {-5, 10, 50, 40} becomes {0, 10, 40, 30}, returned as x 0, y 10, 40 wide
    // and 20 high.
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>({rect.right, pixels.width, surface->w});
    rect.bottom = std::min<LONG>({rect.bottom, pixels.height, surface->h});
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return SDL_Rect{0, 0, 0, 0};
    }
    const int width = rect.right - rect.left;
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    // SDL_PIXELFORMAT_RGB888 is 0x00RRGGBB in a 32-bit word: the pixels as they are.
    const bool same = surface->format->format == SDL_PIXELFORMAT_RGB888;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::uint32_t* in =
            pixels.pixels + static_cast<std::ptrdiff_t>(y) * pixels.stride + rect.left;
        // The surface's pitch is in bytes, unlike the stride above, so the row is found through a
        // byte pointer.
        auto* row = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface->pitch;
        if (same) {
            std::memcpy(reinterpret_cast<std::uint32_t*>(row) + rect.left, in, bytes);
        } else {
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, in, static_cast<int>(bytes),
                              surface->format->format,
                              row + rect.left * surface->format->BytesPerPixel, surface->pitch);
        }
    }
    return SDL_Rect{static_cast<int>(rect.left), static_cast<int>(rect.top), width,
                    static_cast<int>(rect.bottom - rect.top)};
}

}  // namespace

std::uint32_t* ClientPixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh) {
    return LendSurface(hwnd, false, width, height, stride, fresh);
}

std::uint32_t* DevicePixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh) {
    return LendSurface(hwnd, true, width, height, stride, fresh);
}

void ShowPixels(SdlWindow& sdl, const PixelBuffer& pixels) {
    if (sdl.picture) {
        const ShownPixels shown = PixelsToShow(pixels);
        const bool fresh =
            !sdl.hasShown || sdl.shownWidth != shown.width || sdl.shownHeight != shown.height;
        // Tested before the list is cleared, because Show takes an empty list as the whole
        // picture.
        if (!fresh && !pixels.damage.Any()) {
            return;
        }
        sdl.changed.clear();  // empty: all of it
        if (!fresh && !pixels.damage.Everywhere()) {
            for (const RECT& rect : pixels.damage.Rects()) {
                const RECT device = DeviceRect(pixels, rect);
                sdl.changed.push_back(SDL_Rect{static_cast<int>(device.left),
                                               static_cast<int>(device.top),
                                               static_cast<int>(device.right - device.left),
                                               static_cast<int>(device.bottom - device.top)});
            }
        }
        sdl.picture->Show(shown.pixels, shown.stride, shown.width, shown.height, sdl.changed);
        sdl.shownWidth = shown.width;
        sdl.shownHeight = shown.height;
        sdl.hasShown = true;
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (surface == nullptr && std::strstr(SDL_GetError(), "Out of memory") != nullptr) {
        SayShortOfMemoryOnce();
    }
    if (surface == nullptr || SDL_MUSTLOCK(surface)) {
        // This picture's damage never reached the screen, so the next present that finds a usable
        // surface must draw everything.
        sdl.hasShown = false;
        return;
    }
    const ShownPixels shown = PixelsToShow(pixels);
    // Must be worked out before userdata is set below, or a replaced surface would pass for the
    // known one.
    const bool fresh = !sdl.hasShown || surface->userdata != &sdl ||
                       sdl.shownWidth != shown.width || sdl.shownHeight != shown.height;
    if (!fresh && !pixels.damage.Any()) {
        return;  // nothing changed on the screen
    }
    x11::NoteRequests();
    // Drawn into the surface already, or copied into it now.
    const bool inPlace = shown.lent && surface->pixels == shown.pixels;
    surface->userdata = &sdl;
    // A copy covers only the picture's own area, so black fills whatever lies beyond it. In place,
    // the fill would wipe the very pixels about to be shown.
    if (fresh && !inPlace) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    sdl.changed.clear();
    // `rect` in device pixels.
    auto note = [&](const RECT& rect) {
        const SDL_Rect area =
            inPlace ? SDL_Rect{static_cast<int>(rect.left), static_cast<int>(rect.top),
                               static_cast<int>(rect.right - rect.left),
                               static_cast<int>(rect.bottom - rect.top)}
                    : CopyIntoSurface(surface, shown, rect);
        if (area.w > 0 && area.h > 0) {
            sdl.changed.push_back(area);
        }
    };
    if (fresh || pixels.damage.Everywhere()) {
        note(RECT{0, 0, shown.width, shown.height});
    } else {
        for (const RECT& rect : pixels.damage.Rects()) {
            note(DeviceRect(pixels, rect));
        }
    }
    sdl.shownWidth = shown.width;
    sdl.shownHeight = shown.height;
    sdl.hasShown = true;
    // The whole surface is sent, not just the noted area, so that the black around a smaller
    // picture reaches the screen too.
    if (fresh) {
        SDL_UpdateWindowSurface(sdl.window);
    } else if (!sdl.changed.empty()) {
        SDL_UpdateWindowSurfaceRects(sdl.window, sdl.changed.data(),
                                     static_cast<int>(sdl.changed.size()));
    }
}

bool ShowLastAgain(SdlWindow& sdl) {
    if (!sdl.hasShown) {
        return false;
    }
    if (sdl.picture) {
        return sdl.picture->ShowAgain();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    // A surface without this window's mark was made after the last present and does not hold its
    // picture.
    if (surface == nullptr || surface->userdata != &sdl) {
        return false;
    }
    x11::NoteRequests();
    SDL_UpdateWindowSurface(sdl.window);
    return true;
}

void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized) {
    auto found = Windows().find(hwnd);
    // Returns before hasShown or the shown size is touched, so the record of the last picture
    // shown stays as it was.
    if (found == Windows().end() || minimized || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    ShowPixels(found->second, pixels);
}

}  // namespace w32layer::backend::sdl2
