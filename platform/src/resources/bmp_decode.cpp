/*
 * Turns the bytes of a .bmp file into top-down 0x00RRGGBB pixels. DecodeBmp checks the header
 * fields and the extent of the pixel data before it allocates or copies, so the copy loop runs
 * without bounds tests. The small byte readers check nothing and depend on that order.
 */
#include "resources/bmp_decode.h"

namespace w32layer::resources {

namespace {

// Built byte by byte, low byte first, so neither the alignment of the data nor the byte order of
// the host matters.
std::uint32_t U16(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return U16(p) | (U16(p + 2) << 16);
}
std::int32_t S32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(U32(p));
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER; V4 and V5 start with it
constexpr std::int64_t kMaxPixels = 1 << 26;
constexpr std::uint32_t kBiRgb = 0;

}  // namespace

std::optional<DecodedBitmap> DecodeBmp(const std::uint8_t* data, std::size_t size) {
    // The size test also keeps `size - kFileHeader` below from wrapping round.
    if (data == nullptr || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t offset = U32(data + 10);
    const std::uint8_t* info = data + kFileHeader;
    const std::uint32_t infoSize = U32(info);
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader) {
        return std::nullopt;
    }
    const std::int64_t width = S32(info + 4);
    const std::int64_t rawHeight = S32(info + 8);
    const std::uint32_t planes = U16(info + 12);
    const std::uint32_t bits = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    if (planes != 1 || (bits != 24 && bits != 32) || compression != kBiRgb) {
        return std::nullopt;
    }
    const bool topDown = rawHeight < 0;
    // Negated in 64 bits, where even the lowest 32-bit height has a positive counterpart.
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) {
        return std::nullopt;
    }
    const std::int64_t bytesPerPixel = bits / 8;
    // Stored rows are padded to a multiple of four bytes: five 24-bit pixels take 15 bytes and
    // occupy 16.
    const std::int64_t stride = (width * bytesPerPixel + 3) / 4 * 4;
    if (offset < kFileHeader + infoSize ||
        static_cast<std::int64_t>(offset) + stride * height > static_cast<std::int64_t>(size)) {
        return std::nullopt;
    }
    DecodedBitmap out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<std::size_t>(width * height));
    for (std::int64_t row = 0; row < height; ++row) {
        // A positive height means the bottom row is stored first: with three rows, output row 0
        // reads stored row 2.
        const std::int64_t stored = topDown ? row : height - 1 - row;
        const std::uint8_t* in = data + offset + stored * stride;
        std::uint32_t* target = &out.pixels[static_cast<std::size_t>(row * width)];
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = in + x * bytesPerPixel;
            // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is dropped.
            target[x] = (static_cast<std::uint32_t>(p[2]) << 16) |
                        (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
    }
    return out;
}

}  // namespace w32layer::resources
