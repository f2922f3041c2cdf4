// Where a window's client pixels live (see PixelBuffer).
#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// Puts the pixels where the backend shows them from, when it lends memory of
// their size, or into the core's own (all black when new); called before
// every use. The client pixels, a scaled window's device pixels, and both.
// With `keep`, a scaled window's client pixels not yet made are kept as calls
// instead (PixelBuffer::kept); without, kept ones are made now.
void PlaceClientPixels(Window& window, bool keep = false);
void PlaceDevicePixels(Window& window);
void PlacePixels(Window& window, bool keep = false);
// The device pixels' size for the window's size and scale (none at scale 1);
// what they held is gone, and they find a place when next used.
void SizeDevicePixels(Window& window);
// New width x height pixels, the old ones kept at the top left when the core held them.
void ResizePixels(PixelBuffer& buffer, int width, int height);

}  // namespace w32layer::core
