// The SDL2 backend: one SDL window per top-level window, showing the client
// pixels in SDL's window surface.
//
// Supports: title, resizing with the border, minimise and restore, the close
// button (WM_CLOSE), mouse buttons and moves, keys with their virtual-key
// codes and auto-repeat; owned windows (message boxes) that name their owner
// (WM_TRANSIENT_FOR), stay out of the task bar, open centred on the owner's
// frame and stay above it, with or without a window manager; a modal box is a
// modal dialog to the window manager (_NET_WM_STATE_MODAL), and a click on its
// owner raises it and gives it the keys; the last presented picture shown again
// whenever the window system asks for a redraw; scaled desktops (GDK_SCALE,
// XSETTINGS Xft/DPI, the Xft.dpi resource; whole or fractional) get windows
// that much larger, drawn again by the layer at the device's resolution, as
// large as fits the work area; the cause of a failed start on standard error.
// On X11 also: the class icon (_NET_WM_ICON at 16, 32 and 48 px), a window
// created at CW_USEDEFAULT placed by the window manager, and the owner of a
// closing box activated with the time of the input that closed it, so no
// window manager marks it as demanding attention. Native Wayland: boxes are
// xdg children of their owner (floating dialogs on tiling compositors);
// their position is the compositor's.
// Native Wayland windows are drawn at their output's scale as well
// (wayland_picture_sdl2.cpp), and again at a new one when they move to
// another output. Leaves out: maximise, mouse capture and the wheel, text
// input and IMEs, a change of an output's scale while a window is on it. The maximise button goes
// through the Motif hints: xfwm4, metacity and mutter drop it; openbox and KWin offer maximise for
// every window with a sizing border whatever the Motif functions, decorations or size hints say, so
// there the button stays, and a window without WS_MAXIMIZEBOX that they maximise goes back to its
// size. Depends on: SDL2 >= 2.0.16; X11 specifics in x11_desktop_sdl2.cpp and
// x11_window_hints_sdl2.cpp, through the libX11 that SDL loads; Wayland ones
// in wayland_desktop_sdl2.cpp; the desktop's scale in desktop_scale_sdl2.cpp;
// on X11 it sleeps in poll() on the display
// connection (x11_connection_sdl2.cpp), elsewhere in SDL_WaitEventTimeout.
// On X11, windows destroyed by another client and the windows' input, read
// as Xlib takes it off the wire, come from x11_events_sdl2.cpp; what other
// clients send the windows is checked before SDL reads it
// (x11_incoming_sdl2.cpp). A box another client hides is shown again, or ends
// as if dismissed; a key held since before a box opened does not close it.
//
// At scale 1 the client pixels live in SDL's window surface and GDI draws
// there; at any other scale a present copies the device pixels inside the
// changed rectangles into it. Either way it sends only those rectangles, and
// a present of an unchanged picture costs nothing.
#include "core/backend.h"
#include "backend/desktop_scale.h"
#include "backend/desktop_scale_sdl2.h"
#include "backend/session_bus.h"
#include "backend/wayland_desktop_sdl2.h"
#include "backend/wayland_picture_sdl2.h"
#include "backend/x11_connection.h"
#include "backend/x11_depth_sdl2.h"
#include "backend/x11_desktop_sdl2.h"
#include "backend/x11_events_sdl2.h"
#include "backend/x11_incoming_sdl2.h"
#include "backend/x11_window_hints_sdl2.h"
#include "core/program_instance.h"
#include "core/window_events.h"
#include "shared/say_once.h"
#include "shared/system_icons.h"
#include "shared/text_encoding.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace w32layer::backend {
namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    // The picture lives in SDL's window surface: the client pixels themselves
    // where the core draws there, else a copy of what changed. A surface this
    // window has used carries its mark in userdata; one SDL made anew has none.
    int shownWidth = 0;  // client size of the picture in it
    int shownHeight = 0;
    bool hasShown = false;          // false also once a resize has made the surface anew
    std::vector<SDL_Rect> changed;  // kept for the next present
    HWND owner = nullptr;
    bool modal = false;   // the owner takes no input while this window is up
    bool placed = false;  // centred on the owner once its frame was known
    bool maximizable = false;
    HICON icon = nullptr;      // the class icon it shows, its owner's for a box
    std::uint64_t madeAt = 0;  // on the input clock (QueueKey)
    Uint32 openedTime = 0;     // on the server's clock, 0 when unknown
    bool wanted = false;       // the layer shows it (and not minimised)
    // Hidden by another client: when it was mapped again (0 when not waiting for
    // that), and how often since hiddenFirst.
    Uint32 mappedAgainAt = 0;
    int hidden = 0;
    Uint32 hiddenFirst = 0;
    DeviceScale scale;  // window units per client pixel
    // On native Wayland: the picture at the output's scale, with `ratio`
    // device pixels per window unit; without it the window surface, and 1.
    std::unique_ptr<wayland::Picture> picture;
    double ratio = 1.0;
    // Device pixels per client pixel, the scale the layer draws at.
    DeviceScale Drawing() const { return DeviceScale{scale.factor * ratio}; }
};

std::map<HWND, SdlWindow> g_windows;
std::map<Uint32, HWND> g_byId;
HWND g_keyboardFocus = nullptr;
// Counts key presses and windows made, so that either can be told to come first.
std::uint64_t g_inputClock = 0;
double g_desktopScale = 1.0;  // what the desktop asks for, read with the first window
bool g_scaleRead = false;
// Until the window manager has framed a window its frame is unknown; Windows'
// own frame for a captioned, sizable window stands in.
constexpr int kFrameWidthGuess = 16;
constexpr int kFrameHeightGuess = 39;

// A window's scale, 1 for a handle that names none.
DeviceScale ScaleOf(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    return found != g_windows.end() ? found->second.scale : DeviceScale{};
}

// The client pixel under window-unit position x: the one whose span holds
// the device pixel at that unit's corner.
int ClientAt(HWND hwnd, int x) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return x;
    }
    const SdlWindow& sdl = found->second;
    return sdl.Drawing().ToClient(static_cast<long long>(std::floor(x * sdl.ratio)));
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

HWND WindowOf(Uint32 id) {
    auto found = g_byId.find(id);
    return found != g_byId.end() ? found->second : nullptr;
}

// What the surface shows: the device pixels of a scaled window, else the client pixels.
struct ShownPixels {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
};
ShownPixels PixelsToShow(const PixelBuffer& buffer) {
    if (!buffer.scale.Unit()) {
        return {buffer.devicePixels.data(), buffer.deviceWidth, buffer.deviceWidth,
                buffer.deviceHeight};
    }
    return {buffer.data, buffer.stride, buffer.width, buffer.height};
}

// Writes device rectangle `rect` of the pixels into the surface; returns the
// part of the surface written.
SDL_Rect CopyIntoSurface(SDL_Surface* surface, const ShownPixels& pixels, RECT rect) {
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

// The window surface as the client pixels' own memory, when they can live in it
// as they are: scale 1, 0x00RRGGBB words, no locking, the client's size.
std::uint32_t* ClientPixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end() || !found->second.scale.Unit() || found->second.picture) {
        return nullptr;
    }
    SdlWindow& sdl = found->second;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (surface == nullptr || SDL_MUSTLOCK(surface) ||
        surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->w != width ||
        surface->h != height || surface->pitch % 4 != 0) {
        return nullptr;
    }
    fresh = surface->userdata != &sdl;
    if (fresh) {
        surface->userdata = &sdl;
        sdl.hasShown = false;
    }
    stride = surface->pitch / 4;
    return static_cast<std::uint32_t*>(surface->pixels);
}

// Shows the pixels: the rectangles that changed since the last present, and
// nothing at all when none did; everything on a surface that is new.
void ShowPixels(SdlWindow& sdl, const PixelBuffer& pixels) {
    if (sdl.picture) {
        const ShownPixels shown = PixelsToShow(pixels);
        const bool fresh =
            !sdl.hasShown || sdl.shownWidth != shown.width || sdl.shownHeight != shown.height;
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
        sdl.hasShown = false;
        return;
    }
    const ShownPixels shown = PixelsToShow(pixels);
    const bool fresh = !sdl.hasShown || surface->userdata != &sdl ||
                       sdl.shownWidth != shown.width || sdl.shownHeight != shown.height;
    if (!fresh && !pixels.damage.Any()) {
        return;  // nothing changed on the screen
    }
    x11::NoteRequests();
    // Drawn into the surface already, or copied into it now.
    const bool inPlace = pixels.lent && surface->pixels == pixels.data;
    surface->userdata = &sdl;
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
    if (fresh) {
        SDL_UpdateWindowSurface(sdl.window);
    } else if (!sdl.changed.empty()) {
        SDL_UpdateWindowSurfaceRects(sdl.window, sdl.changed.data(),
                                     static_cast<int>(sdl.changed.size()));
    }
}

// Sends the last presented picture again; false when the window holds none.
bool ShowLastAgain(SdlWindow& sdl) {
    if (!sdl.hasShown) {
        return false;
    }
    if (sdl.picture) {
        return sdl.picture->ShowAgain();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (surface == nullptr || surface->userdata != &sdl) {
        return false;
    }
    x11::NoteRequests();
    SDL_UpdateWindowSurface(sdl.window);
    return true;
}

// Which display the environment names, for the reason of a failed start.
std::string NamedDisplays() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = SDL_getenv(variable)) {
            named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
        }
    }
    return named.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : named;
}

bool TakeInput(const SDL_Event& event);
void TakeWindowInput(const x11::Input& input);

bool Start() {
    // Leave Ctrl+C to the default handler, and let the first click into an
    // inactive window count as a click, as on Windows.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // No mouse capture while a button is down: nothing here captures, and on
    // X11 it costs a round trip to the server per click.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // With only an X display named, X11 is the one driver worth trying; the
    // others would only add their complaints to a failure's output.
    if (SDL_getenv("DISPLAY") != nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    }
    // The layer takes no text input, yet SDL's X input method reads the locale's
    // whole Compose table (half a megabyte for UTF-8) and keeps it; an empty one
    // serves, unless the user names one. (xkbcommon on Wayland calls an empty
    // one an error, on every key.)
    if (!wayland::Expected()) {
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    AskForStandardSessionBusOnly();
    x11::KeepRunningOnErrors();  // before SDL_Init, which keeps what it finds
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No display found (%s): %s\n", NamedDisplays().c_str(),
                     SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to its invisible drivers; a window
    // nobody can see or close would keep the program running for ever, so
    // take them only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                 std::strcmp(driver, "dummy") == 0);
    if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        std::fprintf(stderr, "No display found (%s): SDL started only its invisible %s driver\n",
                     NamedDisplays().c_str(), driver);
        SDL_Quit();
        return false;
    }
    // Keep the window surface in plain memory: on X11 SDL would otherwise back
    // it with an OpenGL texture, and loading the GL driver adds about a tenth
    // of a second to the start and some 80 MiB to the resident memory. SDL's
    // Wayland driver has no window surface but the texture one.
    if (!wayland::Running()) {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    SDL_StopTextInput();  // no WM_CHAR is made: spare SDL the input method's work per key
    // The game takes no drops: its windows do not say they do (XdndAware on X11).
    for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
        SDL_EventState(type, SDL_DISABLE);
    }
    x11::StartWatching(TakeInput, TakeWindowInput);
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

void Stop() {
    while (!g_windows.empty()) {
        DestroyWindowFor(g_windows.begin()->first);
    }
    g_desktopScale = 1.0;
    g_scaleRead = false;
    x11::ForgetConnection();
    x11::StopWatching();
    x11::StopChecking();
    SDL_Quit();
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
    if (!g_scaleRead) {
        g_scaleRead = true;
        g_desktopScale = DesktopScale(window);
    }
    // A box takes its owner's scale; any other window the desktop's, or the
    // largest at which it fits the work area whole.
    DeviceScale scale{owned ? owner->second.scale.factor : g_desktopScale};
    SDL_Rect area{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    const bool areaKnown = SDL_GetDisplayUsableBounds(display, &area) == 0 && area.w > 0;
    if (!owned && areaKnown) {
        scale.factor = FittingScale(scale.factor, params.clientWidth, params.clientHeight,
                                    kFrameWidthGuess, kFrameHeightGuess, area.w, area.h);
    }
    if (!scale.Unit()) {
        SDL_SetWindowSize(window, std::max(scale.EdgeInt(params.clientWidth), 1),
                          std::max(scale.EdgeInt(params.clientHeight), 1));
        if (!owned && areaKnown) {
            // Centred in the work area, its frame's corner never left of or above it.
            const int outerWidth = scale.EdgeInt(params.clientWidth) + kFrameWidthGuess;
            const int outerHeight = scale.EdgeInt(params.clientHeight) + kFrameHeightGuess;
            SDL_SetWindowPosition(window, area.x + std::max((area.w - outerWidth) / 2, 0),
                                  area.y + std::max((area.h - outerHeight) / 2, 0));
        }
    }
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
    sdl.madeAt = ++g_inputClock;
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

void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized) {
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end() || minimized || pixels.width <= 0 || pixels.height <= 0) {
        return;
    }
    ShowPixels(found->second, pixels);
}

WPARAM MouseKeyState() {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mods = SDL_GetModState();
    WPARAM state = 0;
    if ((buttons & SDL_BUTTON_LMASK) != 0) {
        state |= MK_LBUTTON;
    }
    if ((buttons & SDL_BUTTON_RMASK) != 0) {
        state |= MK_RBUTTON;
    }
    if ((buttons & SDL_BUTTON_MMASK) != 0) {
        state |= MK_MBUTTON;
    }
    if ((mods & KMOD_SHIFT) != 0) {
        state |= MK_SHIFT;
    }
    if ((mods & KMOD_CTRL) != 0) {
        state |= MK_CONTROL;
    }
    return state;
}

void NoteCursor(Uint32 windowId, int x, int y) {
    HWND hwnd = WindowOf(windowId);
    auto found = g_windows.find(hwnd);
    if (found == g_windows.end()) {
        return;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(found->second.window, &wx, &wy);
    core::SetCursorPosition(ClientAt(hwnd, wx + x), ClientAt(hwnd, wy + y));
}

WPARAM VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>('0' + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        default:
            return 0;
    }
}

// A key's press, its auto-repeats and its release belong to the windows that
// were there when it went down. A key held since before a window opened (a
// press whose release never came: xdotool's `key --window` sends the press,
// sees the box it closed gone and never sends the release, and the server
// repeats the key for as long as it runs) neither repeats into the new window
// nor ends there, and a press made before a box opened and read after does
// not close it: a box waits for a key pressed while it is up. "Before" on the
// server's clock where the key and the window have its time, else in the
// order the layer saw them.
struct KeyDown {
    SDL_Keycode key = SDLK_UNKNOWN;
    std::uint64_t pressedAt = 0;  // on the input clock; 0 for a free place
    Uint32 time = 0;              // on the server's clock, 0 when unknown
};
std::array<KeyDown, 32> g_keysDown{};  // fixed: filled inside SDL's event filter

// The press of the key (pressedAt 0: not seen, or released since); forgets it
// when `release`.
KeyDown PressOf(SDL_Keycode key, bool release) {
    for (KeyDown& down : g_keysDown) {
        if (down.key == key && down.pressedAt != 0) {
            const KeyDown press = down;
            if (release) {
                down = KeyDown{};
            }
            return press;
        }
    }
    return KeyDown{};
}

KeyDown NotePress(SDL_Keycode key, Uint32 time) {
    PressOf(key, true);
    // The free place, or the oldest press: a key held that long lost its release.
    KeyDown* place = &g_keysDown[0];
    for (KeyDown& down : g_keysDown) {
        if (down.pressedAt < place->pressedAt) {
            place = &down;
        }
    }
    *place = KeyDown{key, ++g_inputClock, time};
    return *place;
}

// Whether the key went down while the window was there.
bool PressedIn(const KeyDown& press, HWND hwnd) {
    auto found = g_windows.find(hwnd);
    if (press.pressedAt == 0 || found == g_windows.end()) {
        return press.pressedAt != 0;
    }
    const SdlWindow& sdl = found->second;
    if (press.time != 0 && sdl.openedTime != 0) {
        return static_cast<Sint32>(press.time - sdl.openedTime) >= 0;  // the clock wraps
    }
    return press.pressedAt > sdl.madeAt;
}

void QueueKey(Uint32 windowId, SDL_Keycode sym, bool down, bool repeat, Uint32 time) {
    const KeyDown press = down && !repeat ? NotePress(sym, time) : PressOf(sym, !down);
    WPARAM key = VirtualKeyOf(sym);
    if (key == 0) {
        return;
    }
    HWND target = WindowOf(windowId);
    if (target == nullptr) {
        target = g_keyboardFocus;  // SDL knows no focus window; keep the last one
    }
    // Keys for a disabled owner go to its box, the active window on Windows.
    if (SdlWindow* box = ModalBoxOf(target)) {
        target = WindowOf(SDL_GetWindowID(box->window));
    }
    if (!PressedIn(press, target)) {
        return;  // a key that went down before this window was there
    }
    core::QueueInput(target, down ? WM_KEYDOWN : WM_KEYUP, key,
                     core::KeyLParam(key, !down || repeat, !down));
}

// A box another client unmapped, withdrew or iconified while its owner is on
// the screen is mapped again, as Windows keeps an owned window with its owner;
// one that will not stay (hidden again and again, or not mapped within a
// second) ends as if dismissed, so that no box nobody sees holds the game.
constexpr int kHiddenAtMost = 3;             // times within kHiddenSpan
constexpr Uint32 kHiddenSpan = 5000;         // ms
constexpr Uint32 kMappedAgainWithin = 1000;  // ms

bool Away(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    return (flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0;
}

// Wanted on the screen, not there, and its owner there.
bool BoxAway(const SdlWindow& sdl) {
    auto owner = g_windows.find(sdl.owner);
    return owner != g_windows.end() && sdl.wanted && Away(sdl.window) && owner->second.wanted &&
           !Away(owner->second.window);
}

void EndBox(HWND hwnd, SdlWindow& sdl) {
    sdl.wanted = false;
    sdl.mappedAgainAt = 0;
    core::QueueInput(hwnd, WM_CLOSE, 0, 0);
}

void KeepBoxUp(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    // Once for SDL's hidden and minimised alike: mapped again already, it waits.
    if (found == g_windows.end() || !BoxAway(found->second) || found->second.mappedAgainAt != 0) {
        return;
    }
    SdlWindow& sdl = found->second;
    const Uint32 now = SDL_GetTicks();
    if (sdl.hidden == 0 || now - sdl.hiddenFirst > kHiddenSpan) {
        sdl.hidden = 0;
        sdl.hiddenFirst = now;
    }
    x11::NoteRequests();
    if (++sdl.hidden > kHiddenAtMost || !x11::MapAgain(sdl.window, sdl.modal)) {
        EndBox(hwnd, sdl);
        return;
    }
    sdl.mappedAgainAt = std::max<Uint32>(now, 1);
}

// Boxes mapped again that did not come back in time end.
void EndBoxesNotBack() {
    const Uint32 now = SDL_GetTicks();
    for (auto& [handle, sdl] : g_windows) {
        if (sdl.mappedAgainAt == 0 || now - sdl.mappedAgainAt < kMappedAgainWithin) {
            continue;
        }
        if (Away(sdl.window)) {
            EndBox(handle, sdl);
        } else {
            sdl.mappedAgainAt = 0;
        }
    }
}

// The time until the first box mapped again is due (INFINITE when none waits).
DWORD UntilBoxesDue() {
    DWORD until = INFINITE;
    const Uint32 now = SDL_GetTicks();
    for (const auto& [handle, sdl] : g_windows) {
        if (sdl.mappedAgainAt != 0) {
            const Uint32 waited = now - sdl.mappedAgainAt;
            until = std::min<DWORD>(until,
                                    waited >= kMappedAgainWithin ? 0 : kMappedAgainWithin - waited);
        }
    }
    return until;
}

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
            auto found = g_windows.find(hwnd);
            if (found != g_windows.end() && (kept.cx < width || kept.cy < height)) {
                SDL_SetWindowSize(found->second.window, std::max(scale.EdgeInt(kept.cx), 1),
                                  std::max(scale.EdgeInt(kept.cy), 1));
            }
            // SDL makes the surface anew at the new size, its contents unknown.
            if (found != g_windows.end()) {
                found->second.hasShown = false;
            }
            // On Wayland also when the window has gone onto an output of
            // another scale: drawn again at it.
            if (found != g_windows.end() && found->second.picture) {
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
            g_keyboardFocus = hwnd;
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
            if (auto found = g_windows.find(hwnd); found != g_windows.end()) {
                found->second.mappedAgainAt = 0;
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            core::WindowMinimized(hwnd, false);
            // An owner back on the screen brings back a box that stayed away.
            for (auto& [handle, sdl] : g_windows) {
                if (sdl.owner == hwnd && BoxAway(sdl)) {
                    KeepBoxUp(handle);
                }
            }
            // A window manager that offers maximise against the hints (KWin,
            // openbox): a window without a maximise box goes back at once.
            if (auto found = g_windows.find(hwnd); event.event == SDL_WINDOWEVENT_MAXIMIZED &&
                                                   found != g_windows.end() &&
                                                   !found->second.maximizable) {
                SDL_RestoreWindow(found->second.window);
            }
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED: {
            // What was presented last is the picture, as on a composited desktop.
            // The surface holds it: send it again. A surface made anew gets the
            // client pixels; where they lived in the old one, the program paints
            // them again.
            auto found = g_windows.find(hwnd);
            const PixelBuffer* pixels = w32layer::WindowClientPixels(hwnd);
            core::WindowFacts facts;
            const bool shown = core::GetWindowFacts(hwnd, facts) && !facts.minimized;
            if (found != g_windows.end() && !ShowLastAgain(found->second) && pixels != nullptr &&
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

// Input goes to the core as it is read, in the order the server sent it: on
// X11 as Xlib takes it off the wire (x11_events_sdl2.h), elsewhere from SDL's
// event filter. SDL's own queue holds 65,535 events and drops the rest, and
// Xlib's keeps the memory of its longest, so a burst is held in neither.
HWND g_clickedOwner = nullptr;  // a disabled owner clicked since the last pump

UINT ButtonMessage(Uint8 button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case SDL_BUTTON_RIGHT:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default:
            return 0;
    }
}

// A button at window-unit position (x, y) of the window with SDL's id.
void QueueButton(Uint32 windowId, Uint8 button, bool down, WPARAM state, int x, int y) {
    HWND target = WindowOf(windowId);
    if (down && ModalBoxOf(target) != nullptr) {
        g_clickedOwner = target;
    }
    if (const UINT message = ButtonMessage(button, down); message != 0) {
        core::QueueInput(target, message, state,
                         core::MouseLParam(ClientAt(target, x), ClientAt(target, y)));
    }
}

void QueueMotion(Uint32 windowId, WPARAM state, int x, int y) {
    HWND target = WindowOf(windowId);
    core::QueueMouseMove(target, state,
                         core::MouseLParam(ClientAt(target, x), ClientAt(target, y)));
}

bool TakeInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (x11::TakesInput()) {
                return true;  // the layer reads the windows' input itself (TakeWindowInput)
            }
            break;
        default:
            break;
    }
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            NoteCursor(event.button.windowID, event.button.x, event.button.y);
            QueueButton(event.button.windowID, event.button.button,
                        event.type == SDL_MOUSEBUTTONDOWN, MouseKeyState(), event.button.x,
                        event.button.y);
            return true;
        case SDL_MOUSEMOTION:
            NoteCursor(event.motion.windowID, event.motion.x, event.motion.y);
            QueueMotion(event.motion.windowID, MouseKeyState(), event.motion.x, event.motion.y);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            QueueKey(event.key.windowID, event.key.keysym.sym, event.type == SDL_KEYDOWN,
                     event.key.repeat != 0, 0);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                core::QueueInput(WindowOf(event.window.windowID), WM_CLOSE, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// The input of the windows as the X server sent it (x11_events_sdl2.h), read
// off the wire: from inside Xlib's conversion, where nothing may ask the X
// server anything.
void TakeWindowInput(const x11::Input& input) {
    using Input = x11::Input;
    if (input.kind == Input::Kind::kKey) {
        QueueKey(input.windowId, input.key, input.down, input.repeat, input.time);
        return;
    }
    HWND target = WindowOf(input.windowId);
    core::SetCursorPosition(ClientAt(target, input.rootX), ClientAt(target, input.rootY));
    const WPARAM state = ((input.held & Input::kLeft) != 0 ? MK_LBUTTON : 0) |
                         ((input.held & Input::kMiddle) != 0 ? MK_MBUTTON : 0) |
                         ((input.held & Input::kRight) != 0 ? MK_RBUTTON : 0) |
                         ((input.held & Input::kShift) != 0 ? MK_SHIFT : 0) |
                         ((input.held & Input::kControl) != 0 ? MK_CONTROL : 0);
    if (input.kind == Input::Kind::kMotion) {
        QueueMotion(input.windowId, state, input.x, input.y);
        return;
    }
    // X's buttons 1, 2 and 3 are SDL's left, middle and right.
    const Uint8 button = input.button == 1   ? SDL_BUTTON_LEFT
                         : input.button == 2 ? SDL_BUTTON_MIDDLE
                         : input.button == 3 ? SDL_BUTTON_RIGHT
                                             : 0;
    QueueButton(input.windowId, button, input.down, state, input.x, input.y);
}

// SDL is pumped only when the display may have sent something: the last
// wait saw the connection readable, Xlib holds events already read, or the
// connection is readable now; and once a second for SDL's own periodic work.
// Without an X connection (another driver), always.
bool g_connectionReadable = true;
Uint32 g_lastPump = 0;
constexpr Uint32 kPumpAtLeastEvery = 1000;   // ms
constexpr Uint32 kReadThroughAtMost = 1000;  // ms a pump goes on reading a burst
Uint32 g_quietAt = 0;                        // when a poll last found nothing to read

bool DisplayMaySendSomething() {
    const int fd = x11::ConnectionFd();
    const Uint32 now = SDL_GetTicks();
    if (fd < 0 || g_connectionReadable || x11::EventsQueued() ||
        now - g_lastPump >= kPumpAtLeastEvery) {
        return true;
    }
    // Found quiet this very millisecond already (a loop turn asks several
    // times): the next wait polls the connection anyway.
    if (now == g_quietAt) {
        return false;
    }
    pollfd connection{fd, POLLIN, 0};
    if (poll(&connection, 1, 0) == 0) {
        g_quietAt = now;
        return false;
    }
    return true;
}

// SDL's pump, with the windows' input read meanwhile taken at once. All the
// server has sent is read first: SDL answers some events with a request whose
// reply Xlib waits for (a keyboard mapping's change, say), and meanwhile Xlib
// holds all that arrives before the reply, a whole burst of input with it.
void PumpSdl() {
    x11::BeginPump();
    x11::ReadThrough(kReadThroughAtMost);
    SDL_PumpEvents();
    x11::EndPump();
}

void PumpEvents() {
    if (DisplayMaySendSomething()) {
        g_connectionReadable = false;
        g_lastPump = SDL_GetTicks();
        x11::NoteRequests();  // the events' handling may ask SDL for more
        PumpSdl();
    } else if (x11::InputWaiting()) {
        x11::BeginPump();
        x11::EndPump();
    }
    x11::PassCheckedProperties(PumpSdl);
    // What SDL queued, from this pump or from its own calls meanwhile; taken
    // without SDL_PollEvent, which would pump again for every event.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (TakeInput(event)) {
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            HandleWindowEvent(event.window);
        } else if (x11::WatchedEvent watched; x11::Decode(event, watched) &&
                                              watched.kind == x11::WatchedEvent::Kind::kDestroyed) {
            if (HWND gone = WindowOf(watched.windowId)) {
                // Destroyed by another client: as if DestroyWindow had been called.
                core::WindowDestroyedOutside(gone);
            }
        }
    }
    // A click on a disabled owner brings its box to the front (without a
    // window manager nobody else would) and the keys to it: once for all the
    // clicks read together, as each raise and focus costs round trips to the
    // server, during which Xlib queues whatever else has come.
    if (SdlWindow* box = ModalBoxOf(g_clickedOwner)) {
        SDL_RaiseWindow(box->window);
        SDL_SetWindowInputFocus(box->window);
    }
    g_clickedOwner = nullptr;
    // The frame of a new box arrives as a property change among these events.
    PlaceFramedWindows();
    EndBoxesNotBack();
}
void NoMessage() {}

// One sleep: in poll() on the display connection, until it is readable or
// the time the core asks for (the next timer or the program's own wait) has
// passed.
void WaitForEvents(DWORD ms) {
    ms = std::min(ms, UntilBoxesDue());
    if (ms == 0) {
        return;
    }
    const int fd = x11::ConnectionFd();
    if (fd < 0) {
        if (ms == INFINITE) {
            SDL_WaitEvent(nullptr);
        } else {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<DWORD>(ms, INT_MAX)));
        }
        return;
    }
    x11::Flush();
    if (x11::EventsQueued() || x11::PropertiesHeld() || x11::InputWaiting() ||
        SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        g_connectionReadable = true;
        return;
    }
    pollfd connection{fd, POLLIN, 0};
    const int timeout = ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(ms, INT_MAX));
    g_connectionReadable = poll(&connection, 1, timeout) != 0;  // an error pumps too
    if (!g_connectionReadable) {
        g_quietAt = SDL_GetTicks();
    }
}

DWORD TickCount() {
    return core::SteadyMilliseconds();
}

SIZE DisplaySize(HWND hwnd) {
    auto found = g_windows.find(hwnd);
    int display = found != g_windows.end() ? SDL_GetWindowDisplayIndex(found->second.window) : 0;
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return SIZE{0, 0};  // unknown: the core's default
    }
    // A scaled window sees the display in its own, larger pixels. A window not
    // made yet is sized at 1x: its scale then comes down until it fits.
    const DeviceScale scale = ScaleOf(hwnd);
    return SIZE{scale.ToClient(bounds.w), scale.ToClient(bounds.h)};
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return core::ShowMessageBoxWindow(owner, text, caption, type);
}

}  // namespace

const Backend& Sdl2Backend() {
    static const Backend backend{
        .name = "sdl2",
        .start = Start,
        .stop = Stop,
        .createWindow = CreateWindowFor,
        .destroyWindow = DestroyWindowFor,
        .showWindow = ShowWindowFor,
        .present = PresentFor,
        .clientPixels = ClientPixelsFor,
        .pumpEvents = PumpEvents,
        .noMessage = NoMessage,
        .waitForEvents = WaitForEvents,
        .tickCount = TickCount,
        .messageBox = ShowMessageBox,
        .displaySize = DisplaySize,
    };
    return backend;
}

}  // namespace w32layer::backend
