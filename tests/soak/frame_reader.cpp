/*
 * Tells from a captured window frame what each board square shows. LoadBmp turns a disc bitmap
 * into rows from the top down with 0x00RRGGBB pixels, the form the frame pixels are compared in.
 * The FrameReader constructor picks sample points from the two disc pictures once, and Square then
 * uses the same points for every square: first against both discs, then against the green
 * background and the mark.
 */
#include "frame_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace soak {
namespace {

constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kMarkFill = 0xBEEFFF;  // RGB(190, 239, 255) as 0x00RRGGBB
// The board starts 25 pixels in from the left and top, so row 2, column 3 has its corner at x =
// 175, y = 125.
constexpr int kOrigin = 25;
constexpr int kSquare = 50;

// Reads a little-endian number by starting at its last byte: 36 00 00 00 in hex gives 0x36, or 54.
// Reading past the end throws, so a file cut short in its pixel data fails here.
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
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
    // below all exist.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw std::runtime_error(path + " is not a BMP file");
    }
    const std::uint32_t dataOffset = ReadLittle(bytes, 10, 4);
    const auto width = static_cast<std::int32_t>(ReadLittle(bytes, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(ReadLittle(bytes, 22, 4));
    const std::uint32_t bitCount = ReadLittle(bytes, 28, 2);
    const std::uint32_t compression = ReadLittle(bytes, 30, 4);
    if (bitCount != 24 || compression != 0 || width <= 0 || rawHeight == 0) {
        throw std::runtime_error(path + " is not an uncompressed 24-bit BMP");
    }
    // A BMP with positive height stores its bottom row first, one with negative height its top
    // row.
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Rows are padded to a multiple of four bytes: 49 pixels take 147 bytes, stored as 148.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int fileRow = bottomUp ? height - 1 - y : y;
        const std::size_t row = dataOffset + static_cast<std::size_t>(fileRow) * stride;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            // The bytes lie in the order blue, green, red, so blue ends up lowest.
            const std::uint32_t bgr = ReadLittle(bytes, at, 3);
            const std::uint32_t b = bgr & 0xFF;
            const std::uint32_t g = (bgr >> 8) & 0xFF;
            const std::uint32_t r = (bgr >> 16) & 0xFF;
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] = (r << 16) | (g << 8) | b;
        }
    }
    return picture;
}

FrameReader::FrameReader(Picture human, Picture computer)
    : human_(std::move(human)), computer_(std::move(computer)) {
    // The sampling below reads both pictures up to offset 49 in each direction.
    if (human_.width < kSquare || human_.height < kSquare || computer_.width < kSquare ||
        computer_.height < kSquare) {
        throw std::runtime_error("disc pictures smaller than a square");
    }
    // Offset 0 of each square carries a grid line; everything from 1 to 49
    // is the disc picture. Sample where the two pictures differ, and a fixed
    // lattice so a half-drawn picture cannot pass.
    for (int y = 1; y < kSquare; ++y) {
        for (int x = 1; x < kSquare; ++x) {
            // Offsets 3, 9 and so on up to 45 in each direction, 64 points in all.
            const bool lattice = x % 6 == 3 && y % 6 == 3;
            // Keeps about one in eleven of the differing pixels, enough to tell the discs apart
            // without comparing every pixel.
            const bool differs =
                human_.At(x, y) != computer_.At(x, y) && (x * 7 + y * 13) % 11 == 0;
            if (lattice || differs) {
                samples_.push_back({x, y});
            }
        }
    }
}

bool FrameReader::IsGameFrame(const w32layer::headless::Frame& frame) {
    // The size is tested first so that (2,2) lies inside the frame; that pixel is in the margin
    // outside the board.
    return frame.width > 2 && frame.height > 2 && frame.Pixel(2, 2) == kGreen;
}

bool FrameReader::Matches(const w32layer::headless::Frame& frame, int left, int top,
                          const Picture& picture) const {
    for (const auto& [x, y] : samples_) {
        if (frame.Pixel(left + x, top + y) != picture.At(x, y)) {
            return false;
        }
    }
    return true;
}

Shown FrameReader::Square(const w32layer::headless::Frame& frame, int row, int column) const {
    const int left = kOrigin + kSquare * column;
    const int top = kOrigin + kSquare * row;
    // The whole square must fit: column 7 needs a frame at least 25 + 350 + 50 = 425 pixels wide.
    if (left + kSquare > frame.width || top + kSquare > frame.height) {
        return Shown::Clipped;
    }
    if (Matches(frame, left, top, human_)) {
        return Shown::Human;
    }
    if (Matches(frame, left, top, computer_)) {
        return Shown::Computer;
    }
    const std::uint32_t centre = frame.Pixel(left + 25, top + 25);
    const std::uint32_t ring = frame.Pixel(left + 15, top + 25);  // on the circle's outline
    bool greenOutside = true;
    bool greenInside = true;
    for (const auto& [x, y] : samples_) {
        // Splits the samples at 12 pixels from the centre. The mark's outline, read 10 pixels left
        // of the centre, falls inside.
        const bool insideCircle = (x - 25) * (x - 25) + (y - 25) * (y - 25) <= 12 * 12;
        if (frame.Pixel(left + x, top + y) != kGreen) {
            (insideCircle ? greenInside : greenOutside) = false;
        }
    }
    // A mark leaves this outer area green, so any other colour here means neither an empty square
    // nor a mark.
    if (!greenOutside) {
        return Shown::Unknown;
    }
    // The centre is tested separately because it is not a sample point: 25 % 6 is 1, and 500 % 11
    // is 5.
    if (greenInside && centre == kGreen) {
        return Shown::Empty;
    }
    // Fill and outline must both be there, so a mark with only one of them drawn is reported as
    // unknown.
    if (centre == kMarkFill && ring == 0x000000) {
        return Shown::Mark;
    }
    return Shown::Unknown;
}

const char* ShownName(Shown shown) {
    switch (shown) {
        case Shown::Empty:
            return "empty";
        case Shown::Human:
            return "human disc";
        case Shown::Computer:
            return "computer disc";
        case Shown::Mark:
            return "mark";
        case Shown::Unknown:
            return "unknown picture";
        case Shown::Clipped:
            return "clipped";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new one is not handled.
    return "?";
}

}  // namespace soak
