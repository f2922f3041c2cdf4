#include "backend/sdl2/windows.h"

#include "backend/sdl2/scale.h"
#include "backend/sdl2/wayland_desktop.h"
#include "backend/sdl2/x11_connection.h"
#include "backend/sdl2/x11_depth.h"
#include "backend/sdl2/x11_desktop.h"
#include "backend/sdl2/x11_events.h"
#include "backend/sdl2/x11_incoming.h"
#include "backend/sdl2/x11_window_hints.h"
#include "core/window_events.h"
#include "shared/system_icons.h"
#include "shared/text_encoding.h"

#include <algorithm>
#include <cstdio>

namespace w32layer::backend::sdl2 {
namespace {

std::map<HWND, SdlWindow> g_windows;
std::map<Uint32, HWND> g_byId;
HWND g_keyboardFocus = nullptr;
std::uint64_t g_inputClock = 0;

bool FrameKnown(SDL_Window* window, int& top, int& left, int& bottom, int& right) {
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           top + left + bottom + right > 0;
}

// Puts the window's outer frame over the middle of the owner's outer frame.
// Until the window manager has told the window's frame, SDL moves the X window
// as it is, which the window manager reads as the frame's corner; the owner's
// frame then stands in for the window's.
void CentreOnOwner(SDL_Window* window, SDL_Window* owner) {
    int ox = 0, oy = 0, ow = 0, oh = 0;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    int ot = 0, ol = 0, ob = 0, oright = 0;
    FrameKnown(owner, ot, ol, ob, oright);
    int t = 0, l = 0, b = 0, r = 0;
    const bool known = FrameKnown(window, t, l, b, r);
    if (!known) {
        t = ot, l = ol, b = ob, r = oright;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const int centreX = ox - ol + (ol + ow + oright) / 2;
    const int centreY = oy - ot + (ot + oh + ob) / 2;
    const int frameX = centreX - (l + w + r) / 2;
    const int frameY = centreY - (t + h + b) / 2;
    SDL_SetWindowPosition(window, known ? frameX + l : frameX, known ? frameY + t : frameY);
}

}  // namespace

std::map<HWND, SdlWindow>& Windows() {
    return g_windows;
}

HWND WindowOf(Uint32 id) {
    auto found = g_byId.find(id);
    return found != g_byId.end() ? found->second : nullptr;
}

HWND& KeyboardFocus() {
    return g_keyboardFocus;
}

std::uint64_t NextInputTick() {
    return ++g_inputClock;
}

// A modal window that hwnd owns and that is on the screen.
SdlWindow* ModalBoxOf(HWND hwnd) {
    for (auto& [handle, sdl] : g_windows) {
        if (sdl.owner == hwnd && sdl.modal &&
            (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_SHOWN) != 0) {
            return &sdl;
        }
    }
    return nullptr;
}

// Once the window manager has framed an owned window, centre it again with
// its own frame, which may differ from the owner's.
void PlaceFramedWindows() {
    for (auto& [handle, sdl] : g_windows) {
        int t = 0, l = 0, b = 0, r = 0;
        if (sdl.placed || !FrameKnown(sdl.window, t, l, b, r)) {
            continue;
        }
        sdl.placed = true;
        auto owner = g_windows.find(sdl.owner);
        if (owner != g_windows.end()) {
            CentreOnOwner(sdl.window, owner->second.window);
        }
    }
}

bool CreateWindowFor(HWND hwnd, const WindowParams& params) {
    x11::NoteRequests();
    auto owner = g_windows.find(params.owner);
    const bool owned = owner != g_windows.end();
    // A window whose owner takes no input is the owner's modal box.
    core::WindowFacts ownerFacts;
    const bool modal =
        owned && core::GetWindowFacts(params.owner, ownerFacts) && !ownerFacts.takesInput;
    // On Wayland a buffer in the output's pixels; X11 windows are in pixels already.
    Uint32 flags = SDL_WINDOW_HIDDEN | (params.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (owned ? SDL_WINDOW_SKIP_TASKBAR : 0) |
                   (wayland::Running() ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    SDL_Window* window = SDL_CreateWindow(ToUtf8(params.title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, std::max(params.clientWidth, 1),
                                          std::max(params.clientHeight, 1), flags);
    if (window == nullptr) {
        std::fprintf(stderr, "The display refused the window: %s\n", SDL_GetError());
        return false;
    }
    x11::CheckEventsFor(window);  // before anything of another client's reaches SDL
    const DeviceScale scale = ScaleNewWindow(window, params, owned ? &owner->second : nullptr);
    std::unique_ptr<wayland::Picture> picture;
    if (wayland::Running()) {
        picture = std::make_unique<wayland::Picture>();
        if (!picture->Open(window)) {
            picture.reset();
        }
    }
    // SDL guesses the output before the window is on one; SIZE_CHANGED corrects it.
    const double ratio = picture ? wayland::PixelRatio(window) : 1.0;
    core::SetWindowScale(hwnd, scale.factor * ratio);
    if (!picture && SDL_GetWindowSurface(window) == nullptr) {
        x11::TellRefusedSurface(window);
        x11::StopCheckingFor(window);
        SDL_DestroyWindow(window);
        return false;
    }
    if (!params.maximizable) {
        x11::RemoveMaximizeButton(window);
    }
    // A box without a class icon of its own shows its owner's, as the game's windows do.
    HICON icon = params.icon;
    if (icon == nullptr && owned) {
        icon = owner->second.icon;
    }
    x11::SetIcon(window, SharedIconPictures(icon));
    x11::NameClass(window);
    if (owned) {
        SDL_SetWindowModalFor(window, owner->second.window);  // WM_TRANSIENT_FOR on X11
        if (modal) {
            x11::MarkModalDialog(window);
        }
    }
    auto centreOn = g_windows.find(params.centreOn);
    if (centreOn != g_windows.end()) {
        CentreOnOwner(window, centreOn->second.window);
    } else if (params.x != CW_USEDEFAULT && params.y != CW_USEDEFAULT) {
        SDL_SetWindowPosition(window, scale.EdgeInt(params.x), scale.EdgeInt(params.y));
    } else {
        x11::LeavePlacementToWindowManager(window);
    }
    SdlWindow sdl;
    sdl.window = window;
    sdl.owner = owned ? params.owner : nullptr;
    sdl.modal = modal;
    sdl.icon = icon;
    sdl.placed = centreOn == g_windows.end();
    sdl.maximizable = params.maximizable;
    sdl.madeAt = NextInputTick();
    sdl.scale = scale;
    sdl.picture = std::move(picture);
    sdl.ratio = ratio;
    g_windows[hwnd] = std::move(sdl);
    g_byId[SDL_GetWindowID(window)] = hwnd;
    x11::NoteConnection(window);
    x11::WatchWindow(window);
    x11::ServerTime(window, g_windows[hwnd].openedTime);
    return true;
}

void DestroyWindowFor(HWND hwnd) {
    x11::NoteRequests();
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    SdlWindow& sdl = found->second;
    // As on Windows, the owner of a closing box becomes the active window again.
    auto owner = g_windows.find(sdl.owner);
    if (owner != g_windows.end()) {
        if (!x11::ActivateAfterBox(owner->second.window, sdl.window)) {
            SDL_RaiseWindow(owner->second.window);
        }
        // Without a window manager nobody else hands the keyboard back.
        SDL_SetWindowInputFocus(owner->second.window);
        g_keyboardFocus = sdl.owner;
    }
    if (g_keyboardFocus == hwnd) {
        g_keyboardFocus = nullptr;
    }
    g_byId.erase(SDL_GetWindowID(sdl.window));
    x11::ForgetWindow(sdl.window);
    x11::StopCheckingFor(sdl.window);
    sdl.picture.reset();  // its renderer before the window
    SDL_DestroyWindow(sdl.window);
    g_windows.erase(found);
}

void ShowWindowFor(HWND hwnd, bool visible, bool minimized) {
    x11::NoteRequests();
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    SDL_Window* window = found->second.window;
    Uint32 flags = SDL_GetWindowFlags(window);
    found->second.wanted = visible && !minimized;
    if (!visible) {
        SDL_HideWindow(window);
        return;
    }
    if ((flags & SDL_WINDOW_SHOWN) == 0) {
        SDL_ShowWindow(window);
        auto owner = g_windows.find(found->second.owner);
        if (owner != g_windows.end()) {
            wayland::NameParentOnceShown(window, owner->second.window);
        }
    }
    if (minimized && (flags & SDL_WINDOW_MINIMIZED) == 0) {
        SDL_MinimizeWindow(window);
    } else if (!minimized && (flags & SDL_WINDOW_MINIMIZED) != 0) {
        SDL_RestoreWindow(window);
    }
}

}  // namespace w32layer::backend::sdl2
