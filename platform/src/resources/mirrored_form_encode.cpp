/*
 * Turns an uncompressed 24-bit bitmap into its mirrored form in two passes over the rows. The
 * first collects the colours and finds, for each row, the span where the right half departs from
 * the mirror image. The colours are then numbered, and the second pass writes the rows with those
 * numbers. Both passes must cover the same pixels, as the second looks up each colour in the map
 * the first filled.
 */
#include "resources/mirrored_form.h"

#include <algorithm>
#include <map>

namespace w32layer::resources {

namespace {

// The right-half pixels of a row that are not the left half's mirror image.
struct Differing {
    std::size_t first = 0;
    std::size_t count = 0;
};

// A pixel's colour as a number whose order is that of red, green and blue,
// which gzips the colour numbers of smooth edges better than the order the
// colours are met in.
std::uint32_t ColourKey(const std::uint8_t* pixel) {
    return static_cast<std::uint32_t>(pixel[2]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 |
           pixel[0];
}

}  // namespace

std::optional<MirroredForm> MirrorBitmap(const std::uint8_t* file, std::size_t size) {
    if (size < kFormInfoEnd || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    const std::uint64_t offset = FormNumber(file + kPixelsOffsetAt, 4);
    const std::uint32_t infoSize = FormNumber(file + kInfoSizeAt, 4);
    const std::uint64_t width = FormNumber(file + kWidthAt, 4);
    std::uint64_t rows = FormNumber(file + kHeightAt, 4);
    const std::uint32_t bits = FormNumber(file + kBitCountAt, 2);
    const std::uint32_t compression = FormNumber(file + kCompressionAt, 4);
    // A negative height: the rows go from the top down, which the form keeps.
    if (rows >= 0x80000000u) {
        // A height of -2 is stored as 0xfffffffe and gives 2 rows.
        rows = 0x100000000u - rows;
    }
    if (infoSize != 40 || bits != 24 || compression != 0 || width < 1 || width > kFormMaxWidth ||
        rows < 1 || offset < kFormInfoEnd) {
        return std::nullopt;
    }
    const std::size_t stride = FormStride(width);
    // This equality keeps the pixel reads below inside the file, and bounds the row count before a
    // vector is sized by it.
    if (size != offset + stride * rows) {
        return std::nullopt;
    }
    const std::size_t left = FormLeftHalf(width);
    const std::size_t right = width - left;
    const std::size_t pad = stride - width * 3;
    auto pixel = [&](std::size_t row, std::size_t x) {
        return file + offset + row * stride + x * 3;
    };

    // The colours first, as they are numbered in order.
    std::map<std::uint32_t, std::uint32_t> numbers;
    std::vector<Differing> differing(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t x = 0; x < left; ++x) {
            // A colour already met keeps its entry. The 0 is a placeholder until the whole set is
            // known.
            numbers.emplace(ColourKey(pixel(row, x)), 0);
        }
        // A first equal to right means no difference. At width 5, j = 0 compares pixel 3 with 1,
        // and j = 1 compares pixel 4 with 0.
        std::size_t first = right;
        std::size_t last = 0;
        for (std::size_t j = 0; j < right; ++j) {
            if (ColourKey(pixel(row, left + j)) != ColourKey(pixel(row, right - 1 - j))) {
                first = std::min(first, j);
                last = j;
            }
        }
        if (first < right) {
            // One span covers all the differences of a row: with j = 2 and j = 5 differing it is
            // {2, 4}, and the pixels between are written even where they match.
            differing[row] = {first, last - first + 1};
            for (std::size_t j = first; j <= last; ++j) {
                numbers.emplace(ColourKey(pixel(row, left + j)), 0);
            }
        }
        // Keeps the number of colours less one within the two bytes written for it.
        if (numbers.size() > kFormMaxColours) {
            return std::nullopt;
        }
    }

    MirroredForm form;
    form.header = offset;
    form.bytes.assign(file, file + offset);
    // Only the low byte of the value is kept, so larger values are split by the caller.
    auto put = [&form](std::size_t value) {
        form.bytes.push_back(static_cast<std::uint8_t>(value ^ kFormMask));
    };
    put((numbers.size() - 1) & 0xff);
    put((numbers.size() - 1) >> 8);
    const std::size_t numberBytes = FormNumberBytes(numbers.size());
    std::uint32_t next = 0;
    // The map iterates in key order, so the numbers follow red, then green, then blue, and match
    // the palette positions written here.
    for (auto& [colour, number] : numbers) {
        number = next++;
        put(colour & 0xff);
        put(colour >> 8 & 0xff);
        put(colour >> 16);
    }
    auto paint = [&](std::size_t row, std::size_t from, std::size_t count) {
        for (std::size_t x = from; x < from + count; ++x) {
            const std::uint32_t number = numbers.at(ColourKey(pixel(row, x)));
            put(number & 0xff);
            if (numberBytes == 2) {
                put(number >> 8);
            }
        }
    };
    for (std::size_t row = 0; row < rows; ++row) {
        paint(row, 0, left);
        put(differing[row].first);
        put(differing[row].count);
        paint(row, left + differing[row].first, differing[row].count);
        // One past the last pixel is where the padding starts: at width 5 the pixels take 15 bytes
        // of a 16-byte stride, leaving one.
        const std::uint8_t* padding = pixel(row, width);
        for (std::size_t i = 0; i < pad; ++i) {
            put(padding[i]);
        }
    }
    return form;
}

}  // namespace w32layer::resources
