// The mirrored form of embedded bitmaps: encoded as the build's embedding tool
// does, decoded as the layer's resource registry does.
#include "resources/mirrored_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using w32layer::resources::FormNumberBytes;
using w32layer::resources::kFormMask;
using w32layer::resources::kFormMaxColours;
using w32layer::resources::kFormMaxWidth;
using w32layer::resources::MirrorBitmap;
using w32layer::resources::UnmirrorBitmap;

using Pixel = std::array<std::uint8_t, 3>;  // blue, green, red, as in the file
using Pixels = std::function<Pixel(int x, int y)>;

void PutNumber(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

struct Shape {
    int width = 1;
    int height = 1;  // negative: the rows from the top down
    std::uint8_t padding = 0;
    std::size_t gap = 0;  // bytes between the headers and the pixels
    int bits = 24;
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
};

// A bitmap file of that shape, its rows in the file's order from pixel(x, y).
std::vector<std::uint8_t> BitmapFile(const Shape& shape, const Pixels& pixel) {
    const std::size_t rows = static_cast<std::size_t>(std::abs(shape.height));
    const std::size_t stride = (static_cast<std::size_t>(shape.width) * 3 + 3) / 4 * 4;
    const std::size_t offset = 54 + shape.gap;
    std::vector<std::uint8_t> file(offset + stride * rows);
    file[0] = 'B';
    file[1] = 'M';
    PutNumber(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    PutNumber(file, 10, static_cast<std::uint32_t>(offset), 4);
    PutNumber(file, 14, shape.infoSize, 4);
    PutNumber(file, 18, static_cast<std::uint32_t>(shape.width), 4);
    PutNumber(file, 22, static_cast<std::uint32_t>(shape.height), 4);
    PutNumber(file, 26, 1, 2);
    PutNumber(file, 28, static_cast<std::uint32_t>(shape.bits), 2);
    PutNumber(file, 30, shape.compression, 4);
    PutNumber(file, 34, static_cast<std::uint32_t>(stride * rows), 4);
    for (std::size_t i = 0; i < shape.gap; ++i) {
        file[54 + i] = static_cast<std::uint8_t>(0xc0 + i);
    }
    for (std::size_t y = 0; y < rows; ++y) {
        const auto row = file.begin() + static_cast<std::ptrdiff_t>(offset + y * stride);
        for (int x = 0; x < shape.width; ++x) {
            const Pixel p = pixel(x, static_cast<int>(y));
            std::copy(p.begin(), p.end(), row + x * 3);
        }
        std::fill(row + shape.width * 3, row + static_cast<std::ptrdiff_t>(stride), shape.padding);
    }
    return file;
}

// A picture that is its own mirror image: the colour depends on the distance
// from the nearer side and the row.
Pixels Symmetric(int width) {
    return [width](int x, int y) {
        const int side = std::min(x, width - 1 - x);
        return Pixel{static_cast<std::uint8_t>(side * 7), static_cast<std::uint8_t>(y * 3), 90};
    };
}

// No pixel the mirror image of another: its colour is its place.
Pixel Place(int x, int y) {
    return Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200};
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The colours of a picture's pixels, its rows' padding left out.
std::size_t ColoursOf(const std::vector<std::uint8_t>& file, std::size_t offset) {
    std::set<Pixel> colours;
    const std::size_t width = file[18] | file[19] << 8;
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    for (std::size_t row = offset; row < file.size(); row += stride) {
        for (std::size_t x = 0; x < width; ++x) {
            colours.insert({file[row + x * 3], file[row + x * 3 + 1], file[row + x * 3 + 2]});
        }
    }
    return colours.size();
}

struct RoundTrip {
    std::string name;
    std::vector<std::uint8_t> file;
    bool ownMirror;  // so it takes no more than its left halves and a palette
};

// The game's discs at each scale, which the browser build embeds in the form.
std::vector<RoundTrip> GamePictures() {
    std::vector<RoundTrip> pictures;
    for (const char* disc : {"ico1", "ico2"}) {
        for (const char* scale : {"", "@2x", "@3x"}) {
            const std::string name = std::string(disc) + scale + ".bmp";
            pictures.push_back(
                {name, FileBytes(std::string(GAME_PICTURES_DIR) + "/" + name), false});
        }
    }
    return pictures;
}

std::vector<RoundTrip> RoundTrips() {
    std::vector<RoundTrip> cases;
    cases.push_back({"one pixel", BitmapFile({}, Place), true});
    cases.push_back(
        {"odd width, own mirror", BitmapFile({.width = 5, .height = 3}, Symmetric(5)), true});
    cases.push_back(
        {"even width, own mirror", BitmapFile({.width = 8, .height = 2}, Symmetric(8)), true});
    cases.push_back({"no pixel mirrored", BitmapFile({.width = 6, .height = 4}, Place), false});
    cases.push_back(
        {"odd width, one row differing in the middle of its right half",
         BitmapFile({.width = 9, .height = 3},
                    [](int x, int y) {
                        return y == 1 && (x == 6 || x == 7) ? Pixel{1, 2, 3} : Symmetric(9)(x, y);
                    }),
         false});
    cases.push_back({"top-down", BitmapFile({.width = 3, .height = -4}, Place), false});
    cases.push_back({"padding that is not zero",
                     BitmapFile({.width = 3, .height = 2, .padding = 0xab}, Symmetric(3)), true});
    cases.push_back({"bytes between the headers and the pixels",
                     BitmapFile({.width = 4, .height = 2, .gap = 12}, Symmetric(4)), true});
    cases.push_back({"widest, every right-half pixel differing",
                     BitmapFile({.width = static_cast<int>(kFormMaxWidth), .height = 2},
                                [](int x, int y) {
                                    return Pixel{static_cast<std::uint8_t>(x < 256 ? 0 : 255),
                                                 static_cast<std::uint8_t>(y), 0};
                                }),
                     false});
    cases.push_back({"as many colours as a form holds",
                     BitmapFile({.width = 16, .height = 16},
                                [](int x, int y) {
                                    return Pixel{static_cast<std::uint8_t>(x * 16 + y), 0, 0};
                                }),
                     false});
    cases.push_back({"more colours than a byte numbers",
                     BitmapFile({.width = 17, .height = 16},
                                [](int x, int y) {
                                    return Pixel{static_cast<std::uint8_t>(x * 16 + y),
                                                 static_cast<std::uint8_t>(x / 16), 0};
                                }),
                     false});
    for (RoundTrip& picture : GamePictures()) {
        cases.push_back(std::move(picture));
    }
    return cases;
}

TEST(MirroredForm, GivesBackTheFileByteForByte) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.file.size(), 54u);
        const std::size_t offset = c.file[10] | c.file[11] << 8;
        const auto form = MirrorBitmap(c.file.data(), c.file.size());
        ASSERT_TRUE(form.has_value());
        // The header goes as it is, so the layer can read it before decoding.
        ASSERT_EQ(form->header, offset);
        EXPECT_TRUE(std::equal(c.file.begin(), c.file.begin() + offset, form->bytes.begin()));
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(UnmirrorBitmap(form->bytes.data(), form->bytes.size(), c.file.size(), file));
        EXPECT_EQ(file, c.file);
        if (c.ownMirror) {
            const std::size_t width = c.file[18] | c.file[19] << 8;
            const std::size_t rows = c.file[22] | c.file[23] << 8;
            const std::size_t stride = (width * 3 + 3) / 4 * 4;
            const std::size_t colours = ColoursOf(c.file, offset);
            const std::size_t row =
                (width + 1) / 2 * FormNumberBytes(colours) + 2 + (stride - width * 3);
            EXPECT_EQ(form->bytes.size(), offset + 2 + colours * 3 + rows * row);
        }
    }
}

TEST(MirroredForm, TheGamePicturesTakeLessThanHalfTheirBytes) {
    for (const RoundTrip& c : GamePictures()) {
        const auto form = MirrorBitmap(c.file.data(), c.file.size());
        ASSERT_TRUE(form.has_value()) << c.name;
        EXPECT_LT(form->bytes.size() * 2, c.file.size()) << c.name;
    }
}

// Black makes zero bytes, which the mask keeps out of the embedded data.
TEST(MirroredForm, ABlackPictureHasNoZeroByteAfterItsHeader) {
    const auto file = BitmapFile({.width = 7, .height = 3}, [](int, int) {
        return Pixel{0, 0, 0};
    });
    const auto form = MirrorBitmap(file.data(), file.size());
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(std::count(form->bytes.begin() + form->header, form->bytes.end(), 0), 0);
    EXPECT_EQ(form->bytes.back(), kFormMask);  // the last padding byte
}

// In order of red, green and blue, neighbouring colours of an edge get
// neighbouring numbers, which gzip packs better than the order they are met in.
TEST(MirroredForm, NumbersTheColoursInOrderOfRedGreenAndBlue) {
    const auto file = BitmapFile({.width = 6, .height = 3}, [](int x, int y) {
        return Pixel{static_cast<std::uint8_t>(200 - 30 * x), static_cast<std::uint8_t>(y % 2),
                     static_cast<std::uint8_t>(100 - 40 * y)};
    });
    const auto form = MirrorBitmap(file.data(), file.size());
    ASSERT_TRUE(form.has_value());
    const std::uint8_t* at = form->bytes.data() + form->header;
    const std::size_t colours = ((at[0] ^ kFormMask) | (at[1] ^ kFormMask) << 8) + 1u;
    ASSERT_EQ(colours, ColoursOf(file, 54));
    std::vector<std::array<int, 3>> palette;  // red, green, blue
    for (std::size_t i = 0; i < colours; ++i) {
        const std::uint8_t* colour = at + 2 + i * 3;
        palette.push_back({colour[2] ^ kFormMask, colour[1] ^ kFormMask, colour[0] ^ kFormMask});
    }
    EXPECT_TRUE(std::is_sorted(palette.begin(), palette.end()));
}

TEST(MirroredForm, IsNotMadeOfFilesItCannotHold) {
    auto odd = [](std::vector<std::uint8_t> file, std::size_t at, std::uint8_t value) {
        file[at] = value;
        return file;
    };
    const auto good = BitmapFile({.width = 4, .height = 2}, Symmetric(4));
    auto longer = good;
    longer.push_back(0);
    // Offset 50, four bytes before the headers end, and the file four bytes
    // shorter to match.
    auto inside = odd(good, 10, 50);
    inside.resize(inside.size() - 4);
    auto tooMany = BitmapFile({.width = 300, .height = 256}, [](int x, int y) {
        return Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                     static_cast<std::uint8_t>(x / 256)};
    });
    ASSERT_GT(ColoursOf(tooMany, 54), kFormMaxColours);
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"shorter than the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 53)},
        {"not BM", odd(good, 1, 'A')},
        {"32 bits a pixel", BitmapFile({.width = 3, .height = 2, .bits = 32}, Place)},
        {"compressed", BitmapFile({.width = 4, .height = 2, .compression = 1}, Place)},
        {"a larger info header", BitmapFile({.width = 4, .height = 2, .infoSize = 108}, Place)},
        {"no width", BitmapFile({.width = 0, .height = 2}, Place)},
        {"no height", BitmapFile({.width = 4, .height = 0}, Place)},
        {"wider than a row's counts hold",
         BitmapFile({.width = static_cast<int>(kFormMaxWidth) + 1, .height = 1},
                    Symmetric(static_cast<int>(kFormMaxWidth) + 1))},
        {"a byte past its pixels", longer},
        {"a byte short of its pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"pixels inside the headers", inside},
        {"more colours than a form holds", tooMany},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(MirrorBitmap(c.file.data(), c.file.size()).has_value()) << c.name;
    }
}

// A form cut short, or with more after it, or for a file of another size, is
// refused whole rather than read past its end or left partly made.
TEST(MirroredForm, IsRefusedWhenItDoesNotAddUp) {
    const std::vector<std::uint8_t> files[] = {
        BitmapFile({.width = 5, .height = 3}, Symmetric(5)),
        BitmapFile({.width = 6, .height = -2, .padding = 0x11}, Place),
    };
    for (const auto& file : files) {
        const auto form = MirrorBitmap(file.data(), file.size());
        ASSERT_TRUE(form.has_value());
        std::vector<std::uint8_t> out;
        for (std::size_t size = 0; size < form->bytes.size(); ++size) {
            // Each its own copy, so that a read past its end is one past the
            // allocation.
            const std::vector<std::uint8_t> cut(form->bytes.begin(), form->bytes.begin() + size);
            EXPECT_FALSE(UnmirrorBitmap(cut.data(), cut.size(), file.size(), out)) << size;
        }
        auto longer = form->bytes;
        longer.push_back(kFormMask);
        EXPECT_FALSE(UnmirrorBitmap(longer.data(), longer.size(), file.size(), out));
        EXPECT_FALSE(UnmirrorBitmap(form->bytes.data(), form->bytes.size(), file.size() + 4, out));
        EXPECT_TRUE(UnmirrorBitmap(form->bytes.data(), form->bytes.size(), file.size(), out));
        EXPECT_EQ(out, file);
    }
}

}  // namespace
