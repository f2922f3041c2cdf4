// The two disc pictures as the resource files hold them, read independently
// of the layer, to compare with what a frame shows.
#pragma once

#include <windows.h>

#include <vector>

namespace game_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // rows top-down
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads a 24-bit uncompressed BMP; an empty picture when the file is not one.
Picture ReadBmp24(const char* path);

const Picture& HumanDisc();     // res/ico1.bmp
const Picture& ComputerDisc();  // res/ico2.bmp

}  // namespace game_test
