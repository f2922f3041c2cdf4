/*
 * Opens the connection to the Wayland compositor and keeps what it offers in the one Globals
 * object that Connection() returns. Connect asks for the registry, whose listener binds the
 * interfaces known here; the output listeners then fill in sizes and scales. These callbacks run
 * inside Connect's two round trips and later whenever events are dispatched, so outputs can come
 * and go during the run. Disconnect releases everything and empties the object, after which
 * Connect can be called again.
 */
#include "backend/wayland/connection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace w32layer::backend::wayland {
namespace {

// The compositor may treat a client that does not answer as hung. The answer is given during
// dispatch, so a program that stops pumping events stops answering.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener{.ping = Ping};

// The pointer leads into the list of outputs, so use it at once: adding or removing an output can
// invalidate it.
Output* FindOutput(wl_output* output) {
    for (Output& known : Connection().outputs) {
        if (known.output == output) {
            return &known;
        }
    }
    return nullptr;
}

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may announce several modes, and only the current one counts. The size is in the
    // output's own pixels, before any scale.
    if (Output* known = FindOutput(output); known != nullptr && (flags & WL_OUTPUT_MODE_CURRENT)) {
        known->width = width;
        known->height = height;
    }
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output* output, int32_t factor) {
    if (Output* known = FindOutput(output)) {
        // Keeps the scale from 1 to 4, so 0 becomes 1 and 6 becomes 4. DisplaySize divides by it,
        // so it must not be zero.
        known->scale = std::clamp(factor, 1, 4);
    }
}
const wl_output_listener kOutputListener{.geometry = OutputGeometry,
                                         .mode = OutputMode,
                                         .done = OutputDone,
                                         .scale = OutputScale,
                                         .name = nullptr,
                                         .description = nullptr};  // version 4, not bound

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Asking for a higher version than the one offered is a protocol error that ends the
    // connection. Offered 6 and wanted 4 binds 4; offered 3 and wanted 4 binds 3.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Runs once for each global, at the start and when one appears later. An interface that matches no
// branch is ignored.
void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    Globals& g = Connection();
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // 4 for damage in buffer pixels.
        g.compositorVersion = std::min<std::uint32_t>(version, 4);
        g.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        g.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
        // Only the first seat is bound: with g.seat set, a further one fails this test and matches
        // no later branch.
        g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        SeatAppeared(g.seat);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        Output output;
        // The registry's number for this global, kept because GlobalRemove is told nothing else.
        output.name = name;
        output.output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        g.outputs.push_back(output);
        // No pointer to the entry goes with the listener, as entries can move when the list
        // changes. The callbacks search by the wl_output, which stays the same.
        wl_output_add_listener(output.output, &kOutputListener, nullptr);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        g.decorations = Bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        g.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        g.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    }
}

// Acts on outputs alone: the number of any other global matches no entry, and its object stays
// bound.
void GlobalRemove(void*, wl_registry*, std::uint32_t name) {
    auto& outputs = Connection().outputs;
    std::erase_if(outputs, [name](const Output& output) {
        if (output.name != name) {
            return false;
        }
        wl_output_destroy(output.output);
        return true;
    });
}

const wl_registry_listener kRegistryListener{.global = Global, .global_remove = GlobalRemove};

}  // namespace

Globals& Connection() {
    static Globals globals;
    return globals;
}

bool Connect(bool loud) {
    Globals& g = Connection();
    // With nullptr the library takes the name from WAYLAND_DISPLAY, or wayland-0 when that is
    // unset.
    g.display = wl_display_connect(nullptr);
    if (g.display == nullptr) {
        if (loud) {
            const char* named = std::getenv("WAYLAND_DISPLAY");
            std::fprintf(stderr, "No Wayland compositor answers at %s\n",
                         named != nullptr ? named : "wayland-0");
        }
        return false;
    }
    g.registry = wl_display_get_registry(g.display);
    wl_registry_add_listener(g.registry, &kRegistryListener, nullptr);
    // The globals, then what they tell at once (output modes and scales, the seat's kind).
    wl_display_roundtrip(g.display);
    // The objects bound in the first trip send their first events in answer to the bind, so after
    // one trip the outputs could still lack their mode and scale.
    wl_display_roundtrip(g.display);
    if (g.compositor == nullptr || g.shm == nullptr || g.wmBase == nullptr) {
        if (loud) {
            std::fprintf(stderr,
                         "The Wayland compositor offers no %s: no window can be shown there\n",
                         g.compositor == nullptr ? "wl_compositor"
                         : g.shm == nullptr      ? "wl_shm"
                                                 : "xdg_wm_base");
        }
        // Also sets the display back to nullptr. Otherwise Start would take the failed connection
        // for a working one on its next call.
        Disconnect();
        return false;
    }
    return true;
}

void Disconnect() {
    Globals& g = Connection();
    // Makes a second call, or one after a failed connect, do nothing.
    if (g.display == nullptr) {
        return;
    }
    for (const Output& output : g.outputs) {
        wl_output_destroy(output.output);
    }
    if (g.fractionalScale != nullptr) {
        wp_fractional_scale_manager_v1_destroy(g.fractionalScale);
    }
    if (g.viewporter != nullptr) {
        wp_viewporter_destroy(g.viewporter);
    }
    if (g.decorations != nullptr) {
        zxdg_decoration_manager_v1_destroy(g.decorations);
    }
    if (g.seat != nullptr) {
        wl_seat_destroy(g.seat);
    }
    if (g.wmBase != nullptr) {
        xdg_wm_base_destroy(g.wmBase);
    }
    if (g.shm != nullptr) {
        wl_shm_destroy(g.shm);
    }
    if (g.compositor != nullptr) {
        wl_compositor_destroy(g.compositor);
    }
    wl_registry_destroy(g.registry);
    // Comes last, since destroying the objects above still needs the connection.
    wl_display_disconnect(g.display);
    // Clears the old pointers for the next Connect: a seat left set would keep Global from binding
    // the new one.
    g = Globals{};
}

// Outputs at 1 and 2 give 2; with no output known the answer is 1.
int LargestOutputScale() {
    int largest = 1;
    for (const Output& output : Connection().outputs) {
        largest = std::max(largest, output.scale);
    }
    return largest;
}

// Gives nullptr for an output that is not in the list, such as one already removed.
const Output* OutputOf(wl_output* output) {
    return FindOutput(output);
}

}  // namespace w32layer::backend::wayland
