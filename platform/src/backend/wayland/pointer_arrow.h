// The pointer over the layer's windows: an arrow of its own, in a small shm
// buffer at the outputs' scale, as a surface that names none shows whatever
// the compositor last drew there. (libwayland-cursor would load every
// cursor of the user's theme into shared memory for it.)
#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace w32layer::backend::wayland {

// Sets the arrow as the pointer's image, drawn anew when the scale changed.
void ShowArrow(wl_pointer* pointer, std::uint32_t serial);
void DropArrow();

}  // namespace w32layer::backend::wayland
