// Writers for the picture files of the resource script and the desktop icons:
// 24-bit BMP, PNG (compressed with zlib) and ICO, all from RGBA images in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // rows top-down

    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}
    Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// One image of an icon file: stored as PNG, or as a DIB of 8 bits per pixel
// (palettised) or 32 bits per pixel (with alpha).
struct IconImage {
    Image image;
    int bitsPerPixel;  // 8 or 32
    bool png;
};

using Bytes = std::vector<std::uint8_t>;

// 24 bits per pixel, BI_RGB, rows bottom-up; alpha is ignored.
Bytes EncodeBmp24(const Image& image);
// Colour type 6 (RGBA) at 32 bits, or colour type 3 (palette, transparent index 0) at 8.
Bytes EncodePng(const Image& image, int bitsPerPixel);
Bytes EncodeIco(const std::vector<IconImage>& images);

bool WriteFile(const std::string& path, const Bytes& bytes);
