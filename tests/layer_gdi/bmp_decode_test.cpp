// The .bmp reader: the formats it takes, and corrupted or cut-off files,
// which must be refused without reading past the bytes given.
#include "resources/bmp_decode.h"

#include "case_name.h"
#include "colour_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using w32layer::resources::DecodeBmp;
using Bytes = std::vector<std::uint8_t>;

// Builds small .bmp files in memory and checks what DecodeBmp makes of them. MakeBmp writes the
// header fields in little-endian order through Put16 and Put32 and fills the rows from Pixel(),
// which the format test then uses again as the expected picture. The corruption test damages one
// valid file in a different way per table row and expects no result. The last test cuts a valid
// file at each shorter length. The Put helpers do no bounds check, so the buffer must already
// reach past the field.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, so 54 is stored as the bytes 54, 0, 0, 0. A negative number cast to unsigned
// keeps its two's complement bits, which is how MakeBmp writes the height of a top-down file.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

std::uint32_t Pixel(int x, int y) {
    // Red is in the high byte and blue in the low one, the reverse of a COLORREF. The masks keep
    // large pictures within a byte: x = 7 gives 280, stored as 24.
    return static_cast<std::uint32_t>(((x * 40) & 0xFF) << 16 | ((y * 50) & 0xFF) << 8 | 0x33);
}

// A w x h picture of Pixel(), 24 or 32 bits, bottom-up unless topDown.
Bytes MakeBmp(int w, int h, int bits, bool topDown) {
    // Rows are padded to a multiple of four bytes. At 24 bits, widths 1, 2 and 3 take 3, 6 and 9
    // bytes and are stored in 4, 8 and 12.
    const int stride = (w * (bits / 8) + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also leaves the
    // compression field at 0, meaning uncompressed, and clears the row padding.
    Bytes b(54 + static_cast<std::size_t>(stride * h), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(topDown ? -h : h));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bits));
    for (int y = 0; y < h; ++y) {
        // A bottom-up file stores the last row first, so with h = 3 picture row 0 goes to stored
        // row 2.
        const int stored = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(stored * stride + x * (bits / 8));
            const std::uint32_t p = Pixel(x, y);
            // Blue comes first in the file. At 32 bits the fourth byte stays 0.
            b[at] = static_cast<std::uint8_t>(p);
            b[at + 1] = static_cast<std::uint8_t>(p >> 8);
            b[at + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return b;
}

struct FormatCase {
    int width, height, bits;
    bool topDown;
};

// GoogleTest finds this overload by argument type and uses it to describe the parameter.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << "x" << c.bits << (c.topDown ? " top-down" : "");
}

class BmpFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(BmpFormat, ReadsEveryPixelTopDown) {
    const FormatCase c = GetParam();
    const Bytes file = MakeBmp(c.width, c.height, c.bits, c.topDown);
    const auto decoded = DecodeBmp(file.data(), file.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The decoded rows run from the top down without padding, whichever way the file
            // stored them.
            ASSERT_COLOUR(decoded->pixels[static_cast<std::size_t>(y * c.width + x)], Pixel(x, y))
                << x << "," << y;
        }
    }
}

// Widths 1..3 exercise every amount of row padding at 24 bits.
INSTANTIATE_TEST_SUITE_P(Formats, BmpFormat,
                         testing::Values(FormatCase{1, 1, 24, false}, FormatCase{2, 3, 24, false},
                                         FormatCase{3, 2, 24, false}, FormatCase{5, 4, 24, true},
                                         FormatCase{3, 3, 32, false}, FormatCase{4, 2, 32, true},
                                         FormatCase{50, 50, 24, false}),
                         [](const auto& row) {
                             const FormatCase& c = row.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                                    std::to_string(c.bits) + (c.topDown ? "TopDown" : "");
                         });

// One way to damage a valid file. The entries change bytes in place and leave the length alone.
struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
};

// These offsets and sizes fit the file IsRefused builds: 4 x 4 at 24 bits, so 12-byte rows, 48
// bytes of pixels and 102 bytes in all. Five rows would need 60 bytes, and a width of 5 needs 4 *
// 16 = 64. The offset 0xFFFFFFF0 plus 48 wraps to 32 in 32-bit arithmetic, which would look like a
// place inside the file.
const Corruption kCorruptions[] = {
    {"not BM", [](Bytes& b) { b[1] = 'A'; }},
    {"info header too small", [](Bytes& b) { Put32(b, 14, 12); }},
    {"info header larger than the file", [](Bytes& b) { Put32(b, 14, 0x7FFFFFF0); }},
    {"zero width", [](Bytes& b) { Put32(b, 18, 0); }},
    {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-4)); }},
    {"zero height", [](Bytes& b) { Put32(b, 22, 0); }},
    {"most negative height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
    {"huge width", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
    {"huge height", [](Bytes& b) { Put32(b, 22, 0x7FFFFFFF); }},
    {"width times height overflows",
     [](Bytes& b) {
         // The product is 0x100010000, whose low 32 bits are just 0x10000, so a 32-bit product
         // would make the picture look far smaller than it is.
         Put32(b, 18, 0x10000);
         Put32(b, 22, 0x10001);
     }},
    {"two planes", [](Bytes& b) { Put16(b, 26, 2); }},
    {"8 bits per pixel", [](Bytes& b) { Put16(b, 28, 8); }},
    {"16 bits per pixel", [](Bytes& b) { Put16(b, 28, 16); }},
    {"32 bits claimed for 24-bit rows", [](Bytes& b) { Put16(b, 28, 32); }},
    {"RLE8 compression", [](Bytes& b) { Put32(b, 30, 1); }},
    {"bitfields compression", [](Bytes& b) { Put32(b, 30, 3); }},
    {"pixels begin past the end",
     [](Bytes& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size())); }},
    {"pixels begin inside the header", [](Bytes& b) { Put32(b, 10, 20); }},
    {"pixel offset wraps", [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }},
    {"one row too many", [](Bytes& b) { Put32(b, 22, 5); }},
    {"width one too many", [](Bytes& b) { Put32(b, 18, 5); }},
};

void PrintTo(const Corruption& c, std::ostream* out) {
    *out << c.name;
}

class BmpCorrupted : public testing::TestWithParam<Corruption> {};

TEST_P(BmpCorrupted, IsRefused) {
    Bytes file = MakeBmp(4, 4, 24, false);
    // The undamaged file must decode, or a refusal below would prove nothing about the corruption.
    ASSERT_TRUE(DecodeBmp(file.data(), file.size()).has_value());
    GetParam().apply(file);
    EXPECT_FALSE(DecodeBmp(file.data(), file.size()).has_value()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Headers, BmpCorrupted, testing::ValuesIn(kCorruptions),
                         [](const auto& row) { return CaseName(row.param.name); });

TEST(BmpDecode, EveryTruncationIsRefused) {
    const Bytes file = MakeBmp(3, 3, 24, false);
    for (std::size_t size = 0; size < file.size(); ++size) {
        // An exact-size copy, so a read past `size` is caught by the sanitizers.
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        // The full file has 54 + 3 * 12 = 90 bytes. The last three are row padding, so even
        // lengths 87 to 89, which hold all the pixels, must be refused.
        EXPECT_FALSE(DecodeBmp(cut.data(), cut.size()).has_value()) << size << " bytes";
    }
    // A null pointer is refused whatever length comes with it.
    EXPECT_FALSE(DecodeBmp(nullptr, 100).has_value());
}

}  // namespace
