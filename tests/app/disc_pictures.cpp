/*
 * Reads 24-bit BMP files into top-down arrays of RGB values and hands out the two disc pictures.
 * Each picture is loaded on the first call for it and shared by later calls. A file that can't be
 * read or has another format gives a default-constructed Picture, not an error.
 */
#include "disc_pictures.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace game_test {

namespace {

// Little-endian. The top byte is cast before its shift, as a promoted int would have its sign bit
// reached by values from 128 up.
std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

Picture ReadBmp24(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    Picture picture;
    // The two headers take 54 bytes, so the fixed offsets read below are in range.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return picture;
    }
    const std::uint32_t offset = Read32(bytes, 10);
    const auto width = static_cast<std::int32_t>(Read32(bytes, 18));
    const auto height = static_cast<std::int32_t>(Read32(bytes, 22));
    const unsigned bits = bytes[28] | bytes[29] << 8;
    const std::uint32_t compression = Read32(bytes, 30);
    // Only what the game ships: bottom-up, 24 bits, BI_RGB.
    if (bits != 24 || compression != 0 || width <= 0 || height <= 0) {
        return picture;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (bytes.size() < offset + rowBytes * static_cast<std::size_t>(height)) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        // The file's last row is the top one, so y = 0 reads row height - 1.
        const std::size_t row = offset + rowBytes * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            // The file stores blue, green, red.
            picture.pixels[static_cast<std::size_t>(y * width + x)] =
                RGB(bytes[at + 2], bytes[at + 1], bytes[at]);
        }
    }
    return picture;
}

const Picture& HumanDisc() {
    static const Picture picture = ReadBmp24(NEKOFLIP_RES_DIR "/ico1.bmp");
    return picture;
}

const Picture& ComputerDisc() {
    static const Picture picture = ReadBmp24(NEKOFLIP_RES_DIR "/ico2.bmp");
    return picture;
}

}  // namespace game_test
