// Driver: wayland. The layer's own Wayland client, one xdg_toplevel per
// top-level window, its picture in wl_shm buffers sent with the damage of
// what changed: the core draws its client pixels (at scale 1) or its device
// pixels (at any other) straight into the buffer the compositor reads, so
// the picture is kept once. No EGL, no GL driver and no thread of its own: a
// 2D window needs none, and SDL's Wayland window loads all three.
//
// Supports: title and app_id; the sizing border (a size the compositor
// configures becomes the client size, within what the window may be; the
// program paints the new area with its class background); the close
// button (WM_CLOSE); mouse buttons and moves in client pixels; keys through
// xkbcommon with their virtual-key codes and the compositor's repeat rate;
// owned windows (message boxes) as xdg children of their owner with a
// fixed size, which tiling compositors float over it, their keys going to
// the box while it is modal; frames by the compositor (xdg-decoration) or by
// libdecor where it offers none; the picture kept by the compositor itself;
// integer output scales through the buffer scale, fractional ones
// (wp_fractional_scale_v1 with wp_viewporter) drawn at their own
// resolution, and again at a new scale when the window moves to another
// output; minimise on request.
// Limits: positions (xdg-shell gives a client none: boxes are placed by
// the compositor), maximise, the user's cursor theme (the pointer is an
// arrow of the layer's own), mouse capture and the wheel, text input and
// IMEs, the desktop scale settings of X11 desktops, window icons (no
// protocol for them in wayland-protocols 1.31), knowing when a minimised
// window comes back.
// Depends on: libwayland-client, xkbcommon, libdecor-0 and the protocol code
// that wayland-scanner makes from wayland-protocols at build time
// (platform/cmake/win32_wayland.cmake). Sleeps in poll() on the connection.
//
// Files: connection.cpp (the display, the globals, the outputs), windows.cpp
// (surfaces, configures, scales, presents), frames.cpp (xdg_toplevel or
// libdecor frame), shm_buffers.cpp (the buffers and their damage),
// input.cpp (the seat and its pointer), keyboard.cpp (keys), pointer_arrow.cpp
// (the pointer's image), boxes.cpp (message boxes).
#include "core/backend.h"
#include "backend/wayland/boxes.h"
#include "backend/wayland/connection.h"
#include "backend/wayland/frames.h"
#include "backend/wayland/input.h"
#include "backend/wayland/windows.h"
#include "core/program_instance.h"
#include "core/window_events.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace w32layer::backend::wayland {
namespace {

bool g_lost = false;  // the connection failed: the compositor has gone

// Once the compositor has gone, every window is closed as by its close
// button, so the program ends as it would on Windows at log-off.
void NoteLost() {
    if (g_lost || wl_display_get_error(Connection().display) == 0) {
        return;
    }
    g_lost = true;
    std::fprintf(stderr, "The Wayland compositor closed the connection\n");
    for (HWND hwnd : core::LiveWindows()) {
        core::QueueInput(hwnd, WM_CLOSE, 0, 0);
    }
}

bool Start() {
    if (Connection().display != nullptr) {
        return true;  // tried and taken when the backend was chosen
    }
    const char* asked = std::getenv("WIN32_LAYER_BACKEND");
    // Quiet where Wayland is only tried before X11.
    const bool loud = asked != nullptr && std::strcmp(asked, "wayland") == 0;
    g_lost = false;
    return Connect(loud);
}

void Stop() {
    DestroyAllWindows();
    StopFrames();
    ForgetSeat();
    Disconnect();
}

// When a look at the connection last found nothing to read: a loop turn
// pumps several times, and one look a millisecond serves them all.
DWORD g_quietAt = 0;
bool g_quietKnown = false;

// Reads what the compositor has sent, without waiting, and handles it.
void PumpEvents() {
    wl_display* display = Connection().display;
    if (!g_lost) {
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        wl_display_flush(display);
        const DWORD now = core::SteadyMilliseconds();
        pollfd connection{wl_display_get_fd(display), POLLIN, 0};
        if (!(g_quietKnown && now == g_quietAt) && poll(&connection, 1, 0) > 0) {
            wl_display_read_events(display);
            g_quietKnown = false;
        } else {
            wl_display_cancel_read(display);
            g_quietAt = now;
            g_quietKnown = true;
        }
        wl_display_dispatch_pending(display);
        NoteLost();
    }
    RunKeyRepeat();
    PresentWaiting();
}

void NoMessage() {}

// One sleep in poll() on the connection, until it is readable, a held key
// repeats, or the time the core asks for has passed.
void WaitForEvents(DWORD ms) {
    ms = std::min(ms, UntilKeyRepeat());
    if (ms == 0) {
        return;
    }
    const int timeout = ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(ms, INT_MAX));
    wl_display* display = Connection().display;
    if (g_lost) {
        poll(nullptr, 0, timeout);
        return;
    }
    if (wl_display_prepare_read(display) != 0) {
        return;  // events are queued already: the next pump handles them
    }
    wl_display_flush(display);
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&connection, 1, timeout) > 0) {
        wl_display_read_events(display);
        g_quietKnown = false;
    } else {
        wl_display_cancel_read(display);
        g_quietAt = core::SteadyMilliseconds();
        g_quietKnown = true;
    }
}

DWORD TickCount() {
    return core::SteadyMilliseconds();
}

// The largest output in client pixels: its mode over the window's scale.
SIZE DisplaySize(HWND hwnd) {
    const Window* window = Find(hwnd);
    SIZE largest{0, 0};
    for (const Output& output : Connection().outputs) {
        const double scale = window != nullptr ? window->scale.factor : output.scale;
        largest.cx = std::max<LONG>(largest.cx, static_cast<LONG>(output.width / scale));
        largest.cy = std::max<LONG>(largest.cy, static_cast<LONG>(output.height / scale));
    }
    return largest;
}

}  // namespace
}  // namespace w32layer::backend::wayland

namespace w32layer::backend {

const Backend& WaylandBackend() {
    using namespace w32layer::backend::wayland;
    static const Backend backend{
        .name = "wayland",
        .start = Start,
        .stop = Stop,
        .createWindow = CreateWindowFor,
        .destroyWindow = DestroyWindowFor,
        .showWindow = ShowWindowFor,
        .present = PresentFor,
        .clientPixels = ClientPixelsFor,
        .devicePixels = DevicePixelsFor,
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
