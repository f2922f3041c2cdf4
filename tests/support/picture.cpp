/*
 * Loads uncompressed 24-bit BMP files into top-down arrays of 0x00RRGGBB pixels. The whole file is
 * read into memory, its header is checked, and each pixel is then fetched through one
 * bounds-checked little-endian reader, so a truncated file throws instead of being read past its
 * end. The two disc pictures are loaded through the same path on first use and then shared.
 */
#include "picture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef NEKOFLIP_RES_DIR
#error "NEKOFLIP_RES_DIR names the folder with the disc pictures"
#endif

namespace {

// Builds the value from the last byte down: bytes 30 20 10 (hex) give 0x10, 0x1020, then 0x102030.
// The size must be at most 4 to fit the result.
std::uint32_t ReadLittle(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > bytes.size()) {
        throw std::runtime_error("BMP file too short");
    }
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace

Picture LoadBmp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the field reads below
    // stay in range.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw std::runtime_error(path + " is not a BMP file");
    }
    const std::uint32_t dataOffset = ReadLittle(bytes, 10, 4);
    const auto width = static_cast<std::int32_t>(ReadLittle(bytes, 18, 4));
    // Read as signed because a negative height marks rows stored top-down.
    const auto rawHeight = static_cast<std::int32_t>(ReadLittle(bytes, 22, 4));
    const std::uint32_t bitCount = ReadLittle(bytes, 28, 2);
    const std::uint32_t compression = ReadLittle(bytes, 30, 4);
    if (bitCount != 24 || compression != 0 || width <= 0 || rawHeight == 0) {
        throw std::runtime_error(path + " is not an uncompressed 24-bit BMP");
    }
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // For a bottom-up file of height 50, picture row 0 comes from file row 49.
        const int fileRow = bottomUp ? height - 1 - y : y;
        const std::size_t row = dataOffset + static_cast<std::size_t>(fileRow) * stride;
        for (int x = 0; x < width; ++x) {
            // Stored blue, green, red: read little-endian it is 0x00RRGGBB already.
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] =
                ReadLittle(bytes, row + static_cast<std::size_t>(x) * 3, 3);
        }
    }
    return picture;
}

std::string ResourceDir() {
    return NEKOFLIP_RES_DIR;
}

const Picture& HumanDisc() {
    // Loaded on the first call and kept until the program ends, so the reference may be held. If
    // loading throws, the next call tries again.
    static const Picture picture = LoadBmp(ResourceDir() + "/ico1.bmp");
    return picture;
}

const Picture& ComputerDisc() {
    static const Picture picture = LoadBmp(ResourceDir() + "/ico2.bmp");
    return picture;
}
