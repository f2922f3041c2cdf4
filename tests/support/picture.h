// 24-bit BMP files read independently of the layer, to compare the disc
// pictures in res/ with what a frame shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0x00RRGGBB, rows top-down: the layout of a presented frame.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Throws std::runtime_error when the file is not an uncompressed 24-bit BMP.
Picture LoadBmp(const std::string& path);

// The folder with ico1.bmp and ico2.bmp, as the build knows it.
std::string ResourceDir();

// res/ico1.bmp and res/ico2.bmp, read once.
const Picture& HumanDisc();
const Picture& ComputerDisc();
