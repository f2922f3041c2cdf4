// The system's shared icons (LoadIconW(nullptr, IDI_...)): their handles and
// the layer's own pictures of them, for backends that give a window its class
// icon.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace w32layer {

// A shared icon's handle is this base plus 16 times its resource number.
constexpr std::uintptr_t kSharedIconBase = 0x20000000;

struct IconPicture {
    int size = 0;                     // width and height in pixels
    std::vector<std::uint32_t> argb;  // rows from the top, 0xAARRGGBB, not premultiplied
};

// The icon at 16, 32 and 48 pixels, smallest first; empty for a null handle
// or one that names no shared icon the layer draws.
std::vector<IconPicture> SharedIconPictures(HICON icon);

// A shared icon drawn as a shape, afresh at whatever size and scale it is
// drawn: a triangle of one colour, its corners as fractions of the icon's side.
struct IconTriangle {
    std::array<double, 3> x{}, y{};
    COLORREF color = 0;
};

// The shape of IDI_WARNING (the message box writes its mark over it); null
// for any other handle.
const IconTriangle* SharedIconTriangle(HICON icon);

}  // namespace w32layer
