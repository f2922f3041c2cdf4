// Driver: sdl2. One SDL window per top-level window, showing the client
// pixels in SDL's window surface: the X11 path, and SDL's Wayland driver
// where SDL_VIDEODRIVER=wayland asks for it.
// Supports: title, resizing with the border, minimise and restore, the close
// button (WM_CLOSE), mouse buttons and moves, keys with their virtual-key
// codes and auto-repeat; owned windows (message boxes) that name their owner
// (WM_TRANSIENT_FOR), stay out of the task bar, open centred on the owner's
// frame and stay above it, with or without a window manager; a modal box is
// a modal dialog to the window manager (_NET_WM_STATE_MODAL), and a click on
// its owner raises it and gives it the keys; the last presented picture shown
// again whenever the window system asks for a redraw; scaled desktops
// (GDK_SCALE, XSETTINGS Xft/DPI, the Xft.dpi resource; whole or fractional)
// get windows that much larger, drawn again by the layer at the device's
// resolution, as large as fits the work area; the cause of a failed start on
// standard error. On X11 also: the class icon (_NET_WM_ICON at every size the
// icon has), the build's WM_CLASS, a window created at CW_USEDEFAULT placed
// by the window manager, and the owner of a closing box activated with the
// time of the input that closed it, so no window manager marks it as
// demanding attention; a box another client hides is shown again, or ends as
// if dismissed; a key held since before a box opened does not close it.
// On SDL's Wayland driver: boxes are xdg children of their owner (floating
// dialogs on tiling compositors), windows drawn at their output's scale and
// again at a new one when they move to another output.
// Limits: no maximise, mouse capture or wheel, text input or IMEs; on SDL's
// Wayland driver no position of a box and no change of an output's scale
// while a window is on it. The maximise button goes through the Motif hints:
// xfwm4, metacity and mutter drop it; openbox and KWin offer maximise for
// every window with a sizing border whatever the Motif functions, decorations
// or size hints say, so there the button stays, and a window without
// WS_MAXIMIZEBOX that they maximise goes back to its size.
// Depends on: SDL2 >= 2.0.16; on X11 the libX11 and libXi that SDL loads,
// reached through the calls listed in x11_calls.h (the layer links no X11).
//
// The jobs, a file each: windows.cpp (making, showing, destroying, centring
// boxes), window_changes.cpp (what SDL reports of a window), scale.cpp,
// present.cpp, input.cpp, boxes.cpp (boxes another client hides); the glue
// of X11 (x11_*.cpp: the connection this file sleeps on in poll(), the one
// hook on Xlib's conversion of events off the wire that checks what other
// clients send and takes the windows' input, window manager hints, the
// desktop's scale) and of SDL's Wayland driver (wayland_*.cpp). Elsewhere it
// sleeps in SDL_WaitEventTimeout.
#include "core/backend.h"
#include "backend/sdl2/boxes.h"
#include "backend/sdl2/input.h"
#include "backend/sdl2/present.h"
#include "backend/sdl2/scale.h"
#include "backend/sdl2/session_bus.h"
#include "backend/sdl2/wayland_desktop.h"
#include "backend/sdl2/windows.h"
#include "backend/sdl2/x11_connection.h"
#include "backend/sdl2/x11_desktop.h"
#include "backend/sdl2/x11_events.h"
#include "backend/sdl2/x11_incoming.h"
#include "core/program_instance.h"
#include "core/window_events.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace w32layer::backend::sdl2 {
namespace {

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

void Stop() {
    while (!Windows().empty()) {
        DestroyWindowFor(Windows().begin()->first);
    }
    ForgetDesktopScale();
    x11::ForgetConnection();
    x11::StopWatching();
    x11::StopChecking();
    SDL_Quit();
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
    // window manager nobody else would) and the keys to it.
    RaiseClickedBoxes();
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

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return core::ShowMessageBoxWindow(owner, text, caption, type);
}

}  // namespace

}  // namespace w32layer::backend::sdl2

namespace w32layer::backend {

const Backend& Sdl2Backend() {
    static const Backend backend{
        .name = "sdl2",
        .start = sdl2::Start,
        .stop = sdl2::Stop,
        .createWindow = sdl2::CreateWindowFor,
        .destroyWindow = sdl2::DestroyWindowFor,
        .showWindow = sdl2::ShowWindowFor,
        .present = sdl2::PresentFor,
        .clientPixels = sdl2::ClientPixelsFor,
        .devicePixels = sdl2::DevicePixelsFor,
        .pumpEvents = sdl2::PumpEvents,
        .noMessage = sdl2::NoMessage,
        .waitForEvents = sdl2::WaitForEvents,
        .tickCount = sdl2::TickCount,
        .messageBox = sdl2::ShowMessageBox,
        .displaySize = sdl2::DisplaySize,
    };
    return backend;
}

}  // namespace w32layer::backend
