// The lines of text a window shows, read from the drawing calls of the
// recorded picture it was given, so that what it says can be handed on in
// words (to a screen reader) and not only as pixels.
#pragma once

#include "gdi/drawing.h"
#include "shared/window_pixels.h"

#include <vector>

namespace w32layer::gdi {

// Plain words, so a list of them can be handed on as it lies in memory.
struct ShownText {
    const char32_t* text = nullptr;  // the recorded call's own: valid while its calls are kept
    int length = 0;                  // in code points
    int left = 0, top = 0;           // the line's pen start and top, in client pixels
};

// Where a window's recorded picture came from: its calls, the part of them
// (in the calls' own coordinates) copied to the window, and the offset that
// takes them there. No list when the window's pixels are no recorded picture.
struct ShownCalls {
    const DrawList* list = nullptr;
    Area source;
    int offsetX = 0, offsetY = 0;
};
// Defined beside the record a window keeps of its picture (present.cpp).
ShownCalls CallsShownOn(const PixelBuffer& window);

// The text lines of `calls` whose clip reaches into `source`, in drawing
// order; lines with no character, or clipped away whole, are left out. A line
// a later call paints over still counts: a program draws its words last.
std::vector<ShownText> TextsIn(const std::vector<Op>& calls, const Area& source, int offsetX,
                               int offsetY);

// The text lines the window shows; none when its pixels are no recorded
// picture (drawn straight on the window, or not drawn at all).
std::vector<ShownText> ShownTexts(const PixelBuffer& window);

}  // namespace w32layer::gdi
