// Counts of the GDI objects a program has created and not yet released, so
// tests can prove that drawing code gives back what it takes. Stock objects
// are never counted; bitmaps from LoadBitmapW are counted on their own,
// because programs keep them to the end of the process.
#pragma once

namespace w32layer {

struct GdiObjectCounts {
    int memoryDCs = 0;
    int windowDCs = 0;  // from GetDC, not yet given back with ReleaseDC
    int bitmaps = 0;    // from CreateCompatibleBitmap
    int brushes = 0;
    int pens = 0;
    int fonts = 0;
    int resourceBitmaps = 0;  // from LoadBitmapW

    bool operator==(const GdiObjectCounts&) const = default;
};

GdiObjectCounts LiveGdiObjects();

// GDI keeps the memory of what a frame frees (objects, a bitmap's pixels, a
// list of calls) for the next frame's; this gives it back, so that a test
// sees every allocation a call makes.
void GiveBackKeptMemory();

}  // namespace w32layer
