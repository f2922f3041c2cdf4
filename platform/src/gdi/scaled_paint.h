// Drawing calls painted at a window's scale onto its device pixels: fills and
// lines on the scaled grid (a one-pixel line round(scale) device pixels wide),
// ellipses from their scaled box, text from the face at the scaled size,
// smooth triangles afresh at the device's resolution, and bitmaps resampled
// smoothly from the nearest larger picture they have (once for each scale
// and destination size, kept with the bitmap's contents).
#pragma once

#include "gdi/drawing.h"
#include "shared/device_scale.h"

namespace w32layer::gdi {

// The window's device pixels; empty at scale 1.
Surface DeviceSurface(PixelBuffer& buffer);

// Each kind of call made in client coordinates, painted on target.surface,
// whose coordinates are device pixels at *target.scale (Paint chooses these).
void PaintScaled(const Target& target, const FillOp& op);
void PaintScaled(const Target& target, const EllipseOp& op);
void PaintScaled(const Target& target, const LineOp& op);
void PaintScaled(const Target& target, const CopyOp& op);
void PaintScaled(const Target& target, const TextOp& op);
void PaintScaled(const Target& target, const SmoothTriangleOp& op);

// A call just painted on the window's client pixels: the same on its device pixels.
void PaintOnDevice(PixelBuffer& window, const Op& op);

// The device part of client box `box` (window coordinates) made black, then
// the calls painted on it, which are in coordinates offset from the window's.
void PaintDevicePart(PixelBuffer& window, const Area& box, const std::vector<Op>& ops,
                     const std::uint32_t* calls, std::size_t count, int offsetX, int offsetY);

}  // namespace w32layer::gdi
