// The text lines each window shows, handed to the page whenever they change,
// so that what a window says reaches a screen reader and not only its pixels.
#pragma once

#include "shared/window_pixels.h"

namespace w32layer::backend::web {

// Called with each picture the window presents. The page gets a "w32texts"
// event on the window's canvas (it bubbles) when the lines differ from the
// last ones, with the window number and the lines as its detail: each
// {text, left, top} in client pixels, in drawing order; and the lines stay
// in Module.w32web.windows[id].texts.
void HandTexts(int id, const PixelBuffer& pixels);

}  // namespace w32layer::backend::web
