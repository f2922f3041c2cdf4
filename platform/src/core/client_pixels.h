// Where a window's client pixels live (see PixelBuffer).
#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// Puts the pixels where the backend shows them from, when it lends memory of
// their size, or into the core's own (all black when new); called before
// every use. The client pixels, a scaled window's device pixels, and both.
void PlaceClientPixels(Window& window);
void PlaceDevicePixels(Window& window);
void PlacePixels(Window& window);
// The device pixels' size for the window's size and scale (none at scale 1);
// what they held is gone, and they find a place when next used.
void SizeDevicePixels(Window& window);
// New width x height pixels, the old ones kept at the top left when the core held them.
void ResizePixels(PixelBuffer& buffer, int width, int height);

}  // namespace w32layer::core
