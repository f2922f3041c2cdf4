// The Wayland backend's connection: the display, the globals it binds from
// the registry, and the outputs with their scales and sizes.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

namespace w32layer::backend::wayland {

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    int scale = 1;
    int width = 0;  // the current mode, in the output's pixels
    int height = 0;
};

struct Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    std::uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    // Optional: server-side frames, and fractional scales drawn at their own resolution.
    zxdg_decoration_manager_v1* decorations = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    std::vector<Output> outputs;
};

Globals& Connection();

// Connects to WAYLAND_DISPLAY (or wayland-0) and binds the globals; false,
// with the reason on standard error when `loud`, without a compositor that
// offers wl_compositor, wl_shm and xdg_wm_base.
bool Connect(bool loud);
void Disconnect();

// The largest integer scale of the outputs, 1 without any.
int LargestOutputScale();
const Output* OutputOf(wl_output* output);

// Called when the seat is bound or goes (input.cpp).
void SeatAppeared(wl_seat* seat);

}  // namespace w32layer::backend::wayland
