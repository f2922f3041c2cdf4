/*
 * Turns RGBA images in memory into BMP, PNG and ICO byte streams and writes finished streams to
 * disk. The encoders append to a growing byte vector through the small put helpers, so the order
 * of the calls is the order of the bytes in the file. EncodeIco encodes its images first, as PNG
 * or DIB, because the directory in front of them needs their sizes and offsets. The 8-bit paths
 * share one fixed palette and depend on its index 0 being the transparent entry.
 */
#include "image_files.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <new>

namespace {

// Low byte first, as BMP and ICO fields are little-endian. Bits above the low 16 are dropped, so
// 0x12345 is stored as 45 23.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// PNG stores its integers high byte first, so 13 becomes 00 00 00 0D.
void Put32BigEndian(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// 0: fully transparent; 1-216: a 6x6x6 colour cube; 217-255: greys.
std::array<Rgba, 256> IconPalette() {
    std::array<Rgba, 256> palette{};
    palette[0] = Rgba{0, 0, 0, 0};
    int index = 1;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                palette[static_cast<std::size_t>(index++)] =
                    Rgba{static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                         static_cast<std::uint8_t>(b * 51), 255};
            }
        }
    }
    // The cube has used 1 to 216, which leaves 39 greys. They run from 1 * 255 / 40 = 6 to 39 *
    // 255 / 40 = 248, so pure black and white come from the cube alone.
    for (int grey = 1; index < 256; ++grey) {
        const auto level = static_cast<std::uint8_t>(grey * 255 / 40);
        palette[static_cast<std::size_t>(index++)] = Rgba{level, level, level, 255};
    }
    return palette;
}

// Alpha below 128 selects the transparent entry. EncodeIconDib sets its mask bits at the same
// threshold, so the two must change together. For other pixels the search starts at 1, which keeps
// an opaque colour from landing on index 0, and a tie keeps the lower index.
std::uint8_t NearestIndex(const std::array<Rgba, 256>& palette, Rgba c) {
    if (c.a < 128) {
        return 0;
    }
    int best = 1;
    int bestDistance = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        const Rgba& p = palette[static_cast<std::size_t>(i)];
        const int dr = p.r - c.r;
        const int dg = p.g - c.g;
        const int db = p.b - c.b;
        // Green differences weigh most and blue least. The largest possible sum is 9 * 255 * 255 =
        // 585225, far below the starting value of 1 << 30, so the first entry is accepted whatever
        // the colour.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

Bytes Deflate(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    // With a buffer of compressBound's size, only a lack of memory fails.
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::bad_alloc();
    }
    // compress2 has replaced size with the length it really used, so the unused tail is cut off
    // here.
    out.resize(size);
    return out;
}

// Returns whichever of left, above and upper left is closest to a + b - c. Ties must go to a, then
// b, because a PNG decoder repeats the same choice. For a = 100, b = 110, c = 100 the estimate is
// 110, so b is returned.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// One scanline with each of PNG's five filters applied; `previous` is the
// unfiltered row above (zeros for the first). The usual heuristic picks the
// filter whose bytes, read as signed, sum to the least.
Bytes FilterRow(const Bytes& row, const Bytes& previous, int bytesPerPixel) {
    Bytes best;
    // A negative score means that no filter has been tried yet, so filter 0 is taken first. Later
    // filters must score strictly less, and a tie keeps the lower number.
    long bestScore = -1;
    for (std::uint8_t filter = 0; filter < 5; ++filter) {
        // PNG expects the filter number in front of each row. It is not part of the score.
        Bytes out{filter};
        long score = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Neighbours are one whole pixel back, so red is predicted from red. Left of the first
            // pixel they count as 0.
            const int left =
                i >= static_cast<std::size_t>(bytesPerPixel) ? row[i - bytesPerPixel] : 0;
            const int up = previous[i];
            const int upLeft =
                i >= static_cast<std::size_t>(bytesPerPixel) ? previous[i - bytesPerPixel] : 0;
            int predicted = 0;
            switch (filter) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = Paeth(left, up, upLeft);
                    break;
                default:
                    break;
            }
            // The difference wraps modulo 256, which the decoder undoes by adding modulo 256. For
            // 5 - 10 the stored byte is 251, and it scores 256 - 251 = 5.
            const auto value = static_cast<std::uint8_t>(row[i] - predicted);
            out.push_back(value);
            score += value < 128 ? value : 256 - value;
        }
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = std::move(out);
        }
    }
    return best;
}

// The length counts the body alone, but the CRC covers type and body, so the two are joined before
// the checksum. The type must have four characters. An empty body gives length 0 and a CRC over
// the type.
void PutChunk(Bytes& out, const char* type, const Bytes& body) {
    Put32BigEndian(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32BigEndian(
        out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// The 40-byte BITMAPINFOHEADER. A positive height declares the rows bottom-up, so callers must
// write them in that order.
void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t imageSize,
                   std::uint32_t coloursUsed, std::uint32_t pixelsPerMetre) {
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    Put32(out, pixelsPerMetre);
    Put32(out, pixelsPerMetre);
    Put32(out, coloursUsed);
    Put32(out, 0);
}

// Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits, and (120 + 31) /
// 32 * 4 gives 16 bytes: 15 of colour and 1 of padding.
int RowBytes(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// An icon's DIB: header of double height, palette, colour rows and the AND
// mask, both bottom-up.
Bytes EncodeIconDib(const Image& image, int bitsPerPixel) {
    const int colourRow = RowBytes(image.width, bitsPerPixel);
    const int maskRow = RowBytes(image.width, 1);
    const auto imageSize = static_cast<std::uint32_t>((colourRow + maskRow) * image.height);
    Bytes out;
    // An icon's DIB leaves the resolution zero.
    PutInfoHeader(out, image.width, image.height * 2, bitsPerPixel, imageSize,
                  bitsPerPixel == 8 ? 256 : 0, 0);
    const auto palette = IconPalette();
    if (bitsPerPixel == 8) {
        for (const Rgba& p : palette) {
            // The fourth byte is reserved, not alpha, so index 0 becomes plain black here and its
            // transparency comes from the AND mask.
            out.insert(out.end(), {p.b, p.g, p.r, 0});
        }
    }
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            if (bitsPerPixel == 8) {
                row.push_back(NearestIndex(palette, p));
            } else {
                row.insert(row.end(), {p.b, p.g, p.r, p.a});
            }
        }
        // Only 8-bit rows can need this padding, as a 32-bit row already fills colourRow.
        row.resize(static_cast<std::size_t>(colourRow), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    // A set bit leaves the background visible. The leftmost pixel is the highest bit of its byte,
    // so x = 10 sets 0x20 in byte 1.
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(maskRow), 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y).a < 128) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

Bytes EncodeBmp24(const Image& image) {
    const int rowBytes = RowBytes(image.width, 24);
    const auto imageSize = static_cast<std::uint32_t>(rowBytes * image.height);
    Bytes out{'B', 'M'};
    // The pixels start at 54, after 14 bytes of file header and 40 of info header, as there is no
    // palette between.
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);
    PutInfoHeader(out, image.width, image.height, 24, imageSize, 0, 2835);  // 72 dpi
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            row.insert(row.end(), {p.b, p.g, p.r});
        }
        row.resize(static_cast<std::size_t>(rowBytes), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes EncodePng(const Image& image, int bitsPerPixel) {
    // Any depth other than 8 is written as RGBA.
    const bool palettised = bitsPerPixel == 8;
    const auto palette = IconPalette();
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes header;
    Put32BigEndian(header, static_cast<std::uint32_t>(image.width));
    Put32BigEndian(header, static_cast<std::uint32_t>(image.height));
    // Bit depth, colour type, then compression, filter and interlace methods. The depth is per
    // sample, so it is 8 for palette indices and for RGBA alike.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(palettised ? 3 : 6), 0, 0, 0});
    PutChunk(out, "IHDR", header);

    if (palettised) {
        Bytes colours;
        for (const Rgba& p : palette) {
            colours.insert(colours.end(), {p.r, p.g, p.b});
        }
        // PNG requires PLTE before tRNS, and both before IDAT.
        PutChunk(out, "PLTE", colours);
        PutChunk(out, "tRNS", Bytes{0});  // index 0 transparent, the rest opaque
    }

    // Palette indices are left unfiltered, as filters only help with gradients.
    const int bytesPerPixel = palettised ? 1 : 4;
    Bytes raw;
    Bytes previous(static_cast<std::size_t>(image.width * bytesPerPixel), 0);
    for (int y = 0; y < image.height; ++y) {
        Bytes row;
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            if (palettised) {
                row.push_back(NearestIndex(palette, p));
            } else {
                row.insert(row.end(), {p.r, p.g, p.b, p.a});
            }
        }
        if (palettised) {
            // An unfiltered row still needs its filter byte, 0.
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        } else {
            const Bytes filtered = FilterRow(row, previous, bytesPerPixel);
            raw.insert(raw.end(), filtered.begin(), filtered.end());
        }
        // The next row is predicted from the unfiltered bytes, since those are what a decoder has
        // rebuilt by then.
        previous = std::move(row);
    }
    PutChunk(out, "IDAT", Deflate(raw));
    PutChunk(out, "IEND", Bytes{});
    return out;
}

Bytes EncodeIco(const std::vector<IconImage>& images) {
    std::vector<Bytes> bodies;
    for (const IconImage& icon : images) {
        bodies.push_back(icon.png ? EncodePng(icon.image, icon.bitsPerPixel)
                                  : EncodeIconDib(icon.image, icon.bitsPerPixel));
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<std::uint32_t>(images.size()));
    // Bodies begin after the 6-byte header and one 16-byte entry per image, so three images put
    // the first body at 6 + 48 = 54.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i].image;
        // The size fields are one byte wide, and the format reads 0 as 256.
        out.push_back(static_cast<std::uint8_t>(image.width >= 256 ? 0 : image.width));
        out.push_back(static_cast<std::uint8_t>(image.height >= 256 ? 0 : image.height));
        out.push_back(0);  // colour count: 0 from 8 bits per pixel up
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<std::uint32_t>(images[i].bitsPerPixel));
        Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    // The bodies must follow in the order in which the loop above handed out their offsets.
    for (const Bytes& body : bodies) {
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// An existing file is replaced. If it can't be opened, the stream stays failed through the write
// and the result is false.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
