#include "backend/sdl2/scale.h"

#include "backend/sdl2/desktop_scale.h"
#include "backend/sdl2/x11_desktop_scale.h"

#include <algorithm>
#include <cmath>

namespace w32layer::backend::sdl2 {
namespace {

double g_desktopScale = 1.0;  // what the desktop asks for, read with the first window
bool g_scaleRead = false;
// Until the window manager has framed a window its frame is unknown; Windows'
// own frame for a captioned, sizable window stands in.
constexpr int kFrameWidthGuess = 16;
constexpr int kFrameHeightGuess = 39;

}  // namespace

// A window's scale, 1 for a handle that names none.
DeviceScale ScaleOf(HWND hwnd) {
    auto found = Windows().find(hwnd);
    return found != Windows().end() ? found->second.scale : DeviceScale{};
}

// The client pixel under window-unit position x: the one whose span holds
// the device pixel at that unit's corner.
int ClientAt(HWND hwnd, int x) {
    auto found = Windows().find(hwnd);
    if (found == Windows().end()) {
        return x;
    }
    const SdlWindow& sdl = found->second;
    return sdl.Drawing().ToClient(static_cast<long long>(std::floor(x * sdl.ratio)));
}

DeviceScale ScaleNewWindow(SDL_Window* window, const WindowParams& params, const SdlWindow* owner) {
    if (!g_scaleRead) {
        g_scaleRead = true;
        g_desktopScale = DesktopScale(window);
    }
    // A box takes its owner's scale; any other window the desktop's, or the
    // largest at which it fits the work area whole.
    DeviceScale scale{owner != nullptr ? owner->scale.factor : g_desktopScale};
    SDL_Rect area{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    const bool areaKnown = SDL_GetDisplayUsableBounds(display, &area) == 0 && area.w > 0;
    if (owner == nullptr && areaKnown) {
        scale.factor = FittingScale(scale.factor, params.clientWidth, params.clientHeight,
                                    kFrameWidthGuess, kFrameHeightGuess, area.w, area.h);
    }
    if (!scale.Unit()) {
        SDL_SetWindowSize(window, std::max(scale.EdgeInt(params.clientWidth), 1),
                          std::max(scale.EdgeInt(params.clientHeight), 1));
        if (owner == nullptr && areaKnown) {
            // Centred in the work area, its frame's corner never left of or above it.
            const int outerWidth = scale.EdgeInt(params.clientWidth) + kFrameWidthGuess;
            const int outerHeight = scale.EdgeInt(params.clientHeight) + kFrameHeightGuess;
            SDL_SetWindowPosition(window, area.x + std::max((area.w - outerWidth) / 2, 0),
                                  area.y + std::max((area.h - outerHeight) / 2, 0));
        }
    }
    return scale;
}

void ForgetDesktopScale() {
    g_desktopScale = 1.0;
    g_scaleRead = false;
}

SIZE DisplaySize(HWND hwnd) {
    auto found = Windows().find(hwnd);
    int display = found != Windows().end() ? SDL_GetWindowDisplayIndex(found->second.window) : 0;
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return SIZE{0, 0};  // unknown: the core's default
    }
    // A scaled window sees the display in its own, larger pixels. A window not
    // made yet is sized at 1x: its scale then comes down until it fits.
    const DeviceScale scale = ScaleOf(hwnd);
    return SIZE{scale.ToClient(bounds.w), scale.ToClient(bounds.h)};
}

}  // namespace w32layer::backend::sdl2
