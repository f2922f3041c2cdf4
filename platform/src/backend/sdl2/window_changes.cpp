#include "backend/sdl2/boxes.h"
#include "backend/sdl2/present.h"
#include "backend/sdl2/scale.h"
#include "backend/sdl2/windows.h"
#include "core/window_events.h"

#include <algorithm>

namespace w32layer::backend::sdl2 {

void HandleWindowEvent(const SDL_WindowEvent& event) {
    HWND hwnd = WindowOf(event.windowID);
    if (hwnd == nullptr) {
        return;
    }
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Larger than the display allows: the window goes back to the largest size.
            const DeviceScale scale = ScaleOf(hwnd);
            const int width = scale.ToClient(event.data1);
            const int height = scale.ToClient(event.data2);
            SIZE kept = core::ClientResized(hwnd, width, height);
            auto found = Windows().find(hwnd);
            if (found != Windows().end() && (kept.cx < width || kept.cy < height)) {
                SDL_SetWindowSize(found->second.window, std::max(scale.EdgeInt(kept.cx), 1),
                                  std::max(scale.EdgeInt(kept.cy), 1));
            }
            // SDL makes the surface anew at the new size, its contents unknown.
            if (found != Windows().end()) {
                found->second.hasShown = false;
            }
            // On Wayland also when the window has gone onto an output of
            // another scale: drawn again at it.
            if (found != Windows().end() && found->second.picture) {
                SdlWindow& sdl = found->second;
                const double ratio = wayland::PixelRatio(sdl.window);
                if (ratio != sdl.ratio) {
                    sdl.ratio = ratio;
                    core::SetWindowScale(hwnd, sdl.Drawing().factor);
                }
            }
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            KeyboardFocus() = hwnd;
            if (SdlWindow* box = ModalBoxOf(hwnd)) {
                SDL_RaiseWindow(box->window);  // as Windows brings a disabled owner's box up
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            core::WindowMinimized(hwnd, true);
            KeepBoxUp(hwnd);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            KeepBoxUp(hwnd);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            if (auto found = Windows().find(hwnd); found != Windows().end()) {
                found->second.mappedAgainAt = 0;
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            core::WindowMinimized(hwnd, false);
            // An owner back on the screen brings back a box that stayed away.
            for (auto& [handle, sdl] : Windows()) {
                if (sdl.owner == hwnd && BoxAway(sdl)) {
                    KeepBoxUp(handle);
                }
            }
            // A window manager that offers maximise against the hints (KWin,
            // openbox): a window without a maximise box goes back at once.
            if (auto found = Windows().find(hwnd); event.event == SDL_WINDOWEVENT_MAXIMIZED &&
                                                   found != Windows().end() &&
                                                   !found->second.maximizable) {
                SDL_RestoreWindow(found->second.window);
            }
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED: {
            // What was presented last is the picture, as on a composited desktop.
            // The surface holds it: send it again. A surface made anew gets the
            // client pixels; where they lived in the old one, the program paints
            // them again.
            auto found = Windows().find(hwnd);
            const PixelBuffer* pixels = w32layer::WindowPixels(hwnd);
            core::WindowFacts facts;
            const bool shown = core::GetWindowFacts(hwnd, facts) && !facts.minimized;
            if (found != Windows().end() && !ShowLastAgain(found->second) && pixels != nullptr &&
                shown && pixels->width > 0 && pixels->height > 0) {
                ShowPixels(found->second, *pixels);
            }
            // An owner that comes up over its box (raised by someone else; without
            // a window manager nobody keeps the order) puts the box back on top.
            if (SdlWindow* box = ModalBoxOf(hwnd)) {
                SDL_RaiseWindow(box->window);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace w32layer::backend::sdl2
