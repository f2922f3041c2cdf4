/*
 * Rebuilds a bitmap file from its mirrored form in one forward pass. The header is read first and
 * the sizes it gives are checked before the output is allocated; then the palette is unmasked, and
 * each row is painted from colour numbers, mirrored, patched and padded. A single read pointer
 * moves through the form, so these steps must keep the order in which the encoder writes them.
 */
#include "resources/mirrored_form.h"

#include <cstring>

namespace w32layer::resources {

bool UnmirrorBitmap(const std::uint8_t* form, std::size_t size, std::size_t file_size,
                    std::vector<std::uint8_t>& file) {
    // The last header field read below, the height, ends at byte 26.
    if (size < kHeightAt + 4) {
        return false;
    }
    const std::size_t offset = FormNumber(form + kPixelsOffsetAt, 4);
    const std::size_t width = FormNumber(form + kWidthAt, 4);
    const auto height = static_cast<std::int32_t>(FormNumber(form + kHeightAt, 4));
    if (offset >= size || width == 0 || width > kFormMaxWidth || height == 0) {
        return false;
    }
    // Rows from the bottom up when the height is positive, from the top down
    // when negative: the same bytes either way.
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::size_t stride = FormStride(width);
    if (size - offset < 2) {
        return false;
    }
    // Stored less one, so two bytes reach 65536 and the palette has at least one colour.
    const std::size_t colours =
        ((form[offset] ^ kFormMask) | (form[offset + 1] ^ kFormMask) << 8) + 1u;
    const std::size_t numberBytes = FormNumberBytes(colours);
    // In 64 bits, so that a height past what the browser's 32-bit sizes hold
    // cannot wrap round to file_size.
    if (file_size != offset + stride * rows || size - offset - 2 < colours * 3) {
        return false;
    }
    const std::size_t left = FormLeftHalf(width);
    const std::size_t right = width - left;
    const std::size_t pad = stride - width * 3;
    file.resize(file_size);
    std::memcpy(file.data(), form, offset);
    std::vector<std::uint8_t> palette(colours * 3);
    const std::uint8_t* in = form + offset + 2;
    const std::uint8_t* const end = form + size;
    auto take = [&in](std::uint8_t* to, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            to[i] = static_cast<std::uint8_t>(*in++ ^ kFormMask);
        }
    };
    // Colour numbers are checked against the palette as they are read.
    bool numbersFit = true;
    auto paint = [&](std::uint8_t* to, std::size_t pixels) {
        for (std::size_t i = 0; i < pixels; ++i) {
            std::size_t colour = *in++ ^ kFormMask;
            if (numberBytes == 2) {
                colour |= static_cast<std::size_t>(*in++ ^ kFormMask) << 8;
            }
            // Once false this stays false: later pixels take colour 0, which any palette has, so
            // the copy stays in bounds and the form is refused at the end.
            numbersFit = numbersFit && colour < colours;
            std::memcpy(to + i * 3, palette.data() + (numbersFit ? colour : 0) * 3, 3);
        }
    };
    take(palette.data(), colours * 3);
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = file.data() + offset + row * stride;
        // The 2 are the first and count bytes that follow the left half.
        if (static_cast<std::size_t>(end - in) < left * numberBytes + 2) {
            return false;
        }
        paint(line, left);
        // At width 5, pixel 0 goes to 4 and 1 to 3; the middle pixel 2 stays. The differing pixels
        // are painted over this afterwards.
        for (std::size_t i = 0; i < right; ++i) {
            std::memcpy(line + (width - 1 - i) * 3, line + i * 3, 3);
        }
        std::uint8_t counts[2];
        take(counts, 2);
        const std::size_t first = counts[0];
        const std::size_t count = counts[1];
        if (first + count > right ||
            static_cast<std::size_t>(end - in) < count * numberBytes + pad) {
            return false;
        }
        paint(line + (left + first) * 3, count);
        take(line + width * 3, pad);
    }
    // Bytes left over refuse the form too.
    return numbersFit && in == end;
}

}  // namespace w32layer::resources
