// Where a window's client pixels live (see PixelBuffer).
#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// Puts the pixels where the backend shows them from, when it lends memory of
// their size, or into the core's own; called before every use.
void PlacePixels(Window& window);
// New width x height pixels, the old ones kept at the top left when the core held them.
void ResizePixels(PixelBuffer& buffer, int width, int height);

}  // namespace w32layer::core
