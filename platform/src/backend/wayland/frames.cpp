/*
 * Gives a window its title bar and borders by one of two routes and brings the events of both to
 * the same calls: Configure with the size asked for, the acknowledgement, then AfterConfigure.
 * MakeFrame picks the route and fills either window.frame or the xdg objects; the functions that
 * map, minimize or size a window then go by which pointer is set. A request to close is queued as
 * WM_CLOSE on both routes, so the program answers it. The libdecor context is made with the first
 * libdecor frame, shared by later ones and dropped by StopFrames.
 */
#include "backend/wayland/frames.h"

#include "backend/wayland/connection.h"
#include "core/window_events.h"
#include "shared/text_encoding.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <libdecor.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace w32layer::backend::wayland {
namespace {

// Null until the first libdecor frame is made, and again after StopFrames.
libdecor* g_libdecor = nullptr;

// xdg-shell: the toplevel's configure gives the size, the surface's ends it.
void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array*) {
    // A 0 leaves that dimension to the client and is passed on to Configure as it is.
    auto* window = static_cast<Window*>(data);
    window->askedWidth = width;
    window->askedHeight = height;
}
void ToplevelClose(void* data, xdg_toplevel*) {
    // Nothing is destroyed here: the frame stays until DropFrame or UnmapFrame.
    core::QueueInput(static_cast<Window*>(data)->hwnd, WM_CLOSE, 0, 0);
}
// A null entry holds only while the bound version never sends that event: libwayland aborts the
// program when an event has no handler.
const xdg_toplevel_listener kToplevelListener{.configure = ToplevelConfigure,
                                              .close = ToplevelClose,
                                              .configure_bounds = nullptr,  // version 4
                                              .wm_capabilities = nullptr};  // version 5

// xdg-shell wants the acknowledgement before the commit that answers it, so whatever commits
// content at the new size belongs in AfterConfigure, not in Configure.
void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    Configure(*window, window->askedWidth, window->askedHeight);
    xdg_surface_ack_configure(surface, serial);
    AfterConfigure(*window);
}
const xdg_surface_listener kSurfaceListener{.configure = SurfaceConfigure};

// Who draws the frame, as the compositor decides; its own, asked for, is the
// one it gives wherever it offers the protocol at all.
void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    // The answer can differ from the mode asked for and can come again later; the flag follows the
    // latest one.
    static_cast<Window*>(data)->serverSideFrame =
        mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener{.configure = DecorationConfigure};

// libdecor: one configure callback, answered with the content size.
void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* window = static_cast<Window*>(data);
    int width = 0, height = 0;
    // libdecor has no content size to give when the compositor leaves it open; 0 by 0 then tells
    // Configure the same as on the xdg route.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = height = 0;
    }
    // The size Configure settles on, not the one asked for, goes back to libdecor, which fits its
    // borders around it. Committing with the configuration also acknowledges it, so this comes
    // before AfterConfigure, as in SurfaceConfigure.
    const SIZE size = Configure(*window, width, height);
    libdecor_state* state = libdecor_state_new(size.cx, size.cy);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    AfterConfigure(*window);
}
void FrameClose(libdecor_frame*, void* data) {
    core::QueueInput(static_cast<Window*>(data)->hwnd, WM_CLOSE, 0, 0);
}
// libdecor calls this when it has changed state that takes effect only with the content surface's
// next commit.
void FrameCommit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<Window*>(data)->surface);
}
void FrameDismissPopup(libdecor_frame*, const char*, void*) {}
// The struct starts zeroed and is filled by name, so entries not named here stay null.
libdecor_frame_interface FrameInterface() {
    libdecor_frame_interface callbacks{};
    callbacks.configure = FrameConfigure;
    callbacks.close = FrameClose;
    callbacks.commit = FrameCommit;
    callbacks.dismiss_popup = FrameDismissPopup;
    return callbacks;
}
// libdecor keeps the pointer, not a copy, so the table has to outlive the frames. It is not const
// because libdecor_decorate takes a plain pointer.
libdecor_frame_interface g_frameInterface = FrameInterface();

void LibdecorError(libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "The window frame failed: %s\n", message);
}
libdecor_interface ContextInterface() {
    libdecor_interface callbacks{};
    callbacks.error = LibdecorError;
    return callbacks;
}
libdecor_interface g_libdecorInterface = ContextInterface();

// False when the context or the frame cannot be made; a context already made stays for the next
// window. The window's address is handed to the callbacks, so the Window must not move while its
// frame lives.
bool MakeLibdecorFrame(Window& window, Window* owner) {
    if (g_libdecor == nullptr) {
        g_libdecor = libdecor_new(Connection().display, &g_libdecorInterface);
        if (g_libdecor == nullptr) {
            return false;
        }
    }
    window.frame = libdecor_decorate(g_libdecor, window.surface, &g_frameInterface, &window);
    if (window.frame == nullptr) {
        return false;
    }
    // Title and application id come from the window, not from WindowParams, so UnmapFrame can make
    // the frame again without them.
    libdecor_frame_set_title(window.frame, window.title.c_str());
    libdecor_frame_set_app_id(window.frame, window.appId.c_str());
    if (owner != nullptr && owner->frame != nullptr) {
        libdecor_frame_set_parent(window.frame, owner->frame);
    }
    if (!window.resizable) {
        libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_RESIZE);
    }
    libdecor_frame_unset_capabilities(window.frame, LIBDECOR_ACTION_FULLSCREEN);
    // Carries the size kept in the window over to a frame made anew. SetFixedSize goes by
    // window.frame, so that has to be set first.
    if (window.minWidth > 0) {
        SetFixedSize(window, window.minWidth, window.minHeight);
    }
    return true;
}

// Where the frame is the compositor's: the xdg objects themselves.
void MakeXdgFrame(Window& window, Window* owner) {
    // The objects build on each other: surface, xdg_surface, toplevel, decoration. The listeners
    // are in place before events are next dispatched, so the first configure is not missed.
    Globals& g = Connection();
    window.xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &kSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, window.title.c_str());
    xdg_toplevel_set_app_id(window.toplevel, window.appId.c_str());
    if (owner != nullptr && owner->toplevel != nullptr) {
        xdg_toplevel_set_parent(window.toplevel, owner->toplevel);
    }
    if (g.decorations != nullptr) {
        window.decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, window.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(window.decoration, &kDecorationListener, &window);
        zxdg_toplevel_decoration_v1_set_mode(window.decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
}

// The frame's kind: the compositor's where offered; WIN32_LAYER_WAYLAND_FRAME=libdecor
// asks for libdecor's even then.
bool UseLibdecor() {
    // Only the exact word counts: unset, empty or LibDecor all leave the choice to whether the
    // compositor offers decorations.
    const char* asked = std::getenv("WIN32_LAYER_WAYLAND_FRAME");
    if (asked != nullptr && std::string(asked) == "libdecor") {
        return true;
    }
    return Connection().decorations == nullptr;
}

// What the desktop matches with the program's desktop entry: the build's
// name for it, else the program's file name.
std::string AppId() {
#if defined(WIN32_LAYER_APP_ID)
    return WIN32_LAYER_APP_ID;
#else
    // The C library's own name for the program, argv[0] after its last slash: /opt/game/play gives
    // play.
    return program_invocation_short_name;
#endif
}

}  // namespace

// Title and application id are stored before the split because both routes read them from the
// window. The xdg route has no failure to return: its requests are only queued, and a protocol
// error shows up later on the connection.
bool MakeFrame(Window& window, const WindowParams& params, Window* owner) {
    window.title = ToUtf8(params.title);
    window.appId = AppId();
    if (UseLibdecor()) {
        return MakeLibdecorFrame(window, owner);
    }
    MakeXdgFrame(window, owner);
    return true;
}

// The protocols want the decoration gone before its toplevel and the toplevel before its
// xdg_surface, so this order must stay. Each pointer is cleared with its object, which makes a
// second call do nothing. The wl_surface is left to the caller.
void DropFrame(Window& window) {
    if (window.frame != nullptr) {
        libdecor_frame_unref(window.frame);
        window.frame = nullptr;
    }
    if (window.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(window.decoration);
        window.decoration = nullptr;
    }
    if (window.toplevel != nullptr) {
        xdg_toplevel_destroy(window.toplevel);
        window.toplevel = nullptr;
    }
    if (window.xdgSurface != nullptr) {
        xdg_surface_destroy(window.xdgSurface);
        window.xdgSurface = nullptr;
    }
}

void MapFrame(Window& window) {
    if (window.frame != nullptr) {
        libdecor_frame_map(window.frame);
        return;
    }
    if (window.toplevel == nullptr && window.xdgSurface == nullptr) {
        return;
    }
    // No buffer may be attached yet: xdg-shell makes it an error to commit one before the first
    // configure.
    wl_surface_commit(window.surface);
}

// Committing a null buffer takes the window off the screen. The xdg objects stay, and the next
// MapFrame commits again to be configured afresh.
void UnmapFrame(Window& window) {
    wl_surface_attach(window.surface, nullptr, 0, 0);
    wl_surface_commit(window.surface);
    if (window.frame != nullptr) {
        // A libdecor frame maps once: shown again, the window gets a new one.
        libdecor_frame_unref(window.frame);
        // Null in between, so the released frame is not left behind if no new one can be made.
        window.frame = nullptr;
        MakeLibdecorFrame(window, Find(window.owner));
    }
}

void MinimizeFrame(Window& window) {
    if (window.frame != nullptr) {
        libdecor_frame_set_minimized(window.frame);
    } else if (window.toplevel != nullptr) {
        xdg_toplevel_set_minimized(window.toplevel);
    }
}

// An equal minimum and maximum fix the size: 640 by 480 for both allows nothing else. On the xdg
// route the limits wait for the surface's next commit, which is not made here.
void SetFixedSize(Window& window, int width, int height) {
    if (window.frame != nullptr) {
        libdecor_frame_set_min_content_size(window.frame, width, height);
        libdecor_frame_set_max_content_size(window.frame, width, height);
    } else if (window.toplevel != nullptr) {
        xdg_toplevel_set_min_size(window.toplevel, width, height);
        xdg_toplevel_set_max_size(window.toplevel, width, height);
    }
}

// Windows' frames are made from this context, so they go first, through DropFrame; the display
// must still be connected.
void StopFrames() {
    if (g_libdecor != nullptr) {
        libdecor_unref(g_libdecor);
        g_libdecor = nullptr;
    }
}

}  // namespace w32layer::backend::wayland
