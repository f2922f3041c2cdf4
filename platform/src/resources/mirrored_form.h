// The mirrored form of a 24-bit bitmap: how the build embeds a picture that is
// mostly its own mirror image (the cats are) in few bytes, and how the layer
// makes the file again at start. The build's embedding tool writes it, the
// resource registry reads it; both take the format from here.
//
// A form is the file's header as it is (up to the pixels' offset), then,
// every byte XORed with kFormMask:
//   the number of colours less one (two bytes), and the colours (blue, green,
//   red), in order of red, green and blue;
//   for each row in the file's order: its left half as colour numbers (a
//   byte each, two for a picture of more than kFormByteColours colours); the
//   first and the number of right-half pixels that are not the mirror image
//   of the left half (0 and 0 when there are none), and their colour numbers;
//   the row's padding bytes.
// The right half of a row is the left half's mirror image but for those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace w32layer::resources {

// The pictures' black would otherwise make runs of zero bytes, which wasm-opt
// cuts out into separate data segments that cost the browser's download more
// than the zeros did.
inline constexpr std::uint8_t kFormMask = 0x5a;

// A right half of up to 255 pixels, so that a row's first and count fit a byte.
inline constexpr std::size_t kFormMaxWidth = 511;
// Colour numbers are one byte up to this many colours, two beyond.
inline constexpr std::size_t kFormByteColours = 256;
inline constexpr std::size_t kFormMaxColours = 65536;
inline constexpr std::size_t FormNumberBytes(std::size_t colours) {
    return colours > kFormByteColours ? 2 : 1;
}

// Where the file header and BITMAPINFOHEADER keep what the form depends on.
inline constexpr std::size_t kFormInfoEnd = 54;  // both headers, the least offset of the pixels
inline constexpr std::size_t kPixelsOffsetAt = 10;
inline constexpr std::size_t kInfoSizeAt = 14;
inline constexpr std::size_t kWidthAt = 18;
inline constexpr std::size_t kHeightAt = 22;
inline constexpr std::size_t kBitCountAt = 28;
inline constexpr std::size_t kCompressionAt = 30;

// The number of <bytes> bytes at <at>, little-endian as in the file.
inline std::uint32_t FormNumber(const std::uint8_t* at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i > 0; --i) {
        value = value << 8 | at[i - 1];
    }
    return value;
}

// The bytes of a row of a 24-bit picture <width> pixels wide, padded to four.
inline constexpr std::size_t FormStride(std::size_t width) {
    return (width * 3 + 3) / 4 * 4;
}
// The pixels of a row's left half, which has the middle pixel of an odd width.
inline constexpr std::size_t FormLeftHalf(std::size_t width) {
    return (width + 1) / 2;
}

struct MirroredForm {
    std::vector<std::uint8_t> bytes;
    // How many of the bytes are the file's header, as it is.
    std::size_t header = 0;
};

// The form of a bitmap file; nothing for a file that takes none (not an
// uncompressed 24-bit bitmap with a BITMAPINFOHEADER, wider than
// kFormMaxWidth, of more than kFormMaxColours colours, or not of the size its
// header gives), which is embedded as it is.
std::optional<MirroredForm> MirrorBitmap(const std::uint8_t* file, std::size_t size);

// The file of <file_size> bytes made again from a form of <size> bytes; false,
// with <file> in no particular state, when the form does not add up to it.
bool UnmirrorBitmap(const std::uint8_t* form, std::size_t size, std::size_t file_size,
                    std::vector<std::uint8_t>& file);

}  // namespace w32layer::resources
