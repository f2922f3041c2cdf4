#include "image_files.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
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
    for (int grey = 1; index < 256; ++grey) {
        const auto level = static_cast<std::uint8_t>(grey * 255 / 40);
        palette[static_cast<std::size_t>(index++)] = Rgba{level, level, level, 255};
    }
    return palette;
}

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
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::uint32_t Adler32(const Bytes& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A zlib stream of stored (uncompressed) deflate blocks: plain, and every
// PNG reader accepts it.
Bytes ZlibStored(const Bytes& data) {
    Bytes out{0x78, 0x01};
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, data.size() - offset);
        const bool last = offset + length == data.size();
        out.push_back(last ? 1 : 0);
        Put16(out, static_cast<std::uint32_t>(length));
        Put16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < data.size());
    Put32BigEndian(out, Adler32(data));
    return out;
}

void PutChunk(Bytes& out, const char* type, const Bytes& body) {
    Put32BigEndian(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32BigEndian(out, Crc32(typed.data(), typed.size()));
}

void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t imageSize,
                   std::uint32_t coloursUsed) {
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, coloursUsed);
    Put32(out, 0);
}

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
    PutInfoHeader(out, image.width, image.height * 2, bitsPerPixel, imageSize,
                  bitsPerPixel == 8 ? 256 : 0);
    const auto palette = IconPalette();
    if (bitsPerPixel == 8) {
        for (const Rgba& p : palette) {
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
        row.resize(static_cast<std::size_t>(colourRow), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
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
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);
    PutInfoHeader(out, image.width, image.height, 24, imageSize, 0);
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
    const bool palettised = bitsPerPixel == 8;
    const auto palette = IconPalette();
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes header;
    Put32BigEndian(header, static_cast<std::uint32_t>(image.width));
    Put32BigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(palettised ? 3 : 6), 0, 0, 0});
    PutChunk(out, "IHDR", header);

    if (palettised) {
        Bytes colours;
        for (const Rgba& p : palette) {
            colours.insert(colours.end(), {p.r, p.g, p.b});
        }
        PutChunk(out, "PLTE", colours);
        PutChunk(out, "tRNS", Bytes{0});  // index 0 transparent, the rest opaque
    }

    Bytes raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.At(x, y);
            if (palettised) {
                raw.push_back(NearestIndex(palette, p));
            } else {
                raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
            }
        }
    }
    PutChunk(out, "IDAT", ZlibStored(raw));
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
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i].image;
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
    for (const Bytes& body : bodies) {
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
