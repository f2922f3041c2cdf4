"""RGB images: reading PPM screenshots and 24-bit BMP files, writing PNG."""

import struct
import subprocess
import zlib


class Image:
    """Width x height RGB pixels, rows top to bottom, 3 bytes a pixel."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError(f"{width}x{height} image needs {width * height * 3} bytes, "
                             f"got {len(data)}")
        self.width = width
        self.height = height
        self.data = bytes(data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y, x0=0, x1=None):
        """The bytes of pixels x0..x1-1 of row y."""
        x1 = self.width if x1 is None else x1
        start = (y * self.width + x0) * 3
        return self.data[start:start + (x1 - x0) * 3]

    def crop(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise ValueError(f"crop {width}x{height}+{x}+{y} outside {self.width}x{self.height}")
        rows = [self.row(y + r, x, x + width) for r in range(height)]
        return Image(width, height, b"".join(rows))

    def unscale(self, scale):
        """The picture that, with each pixel shown as a scale x scale block, gives
        this one. Raises ValueError at the first block that is not one colour."""
        if scale == 1:
            return self
        if self.width % scale or self.height % scale:
            raise ValueError(f"{self.width}x{self.height} is no whole multiple of {scale}")
        rows = []
        for y in range(0, self.height, scale):
            row = self.row(y)
            for extra in range(1, scale):
                if self.row(y + extra) != row:
                    raise ValueError(f"rows {y} and {y + extra} differ, so they are no block")
            pixels = [row[x:x + 3] for x in range(0, len(row), 3)]
            kept = pixels[::scale]
            for offset in range(1, scale):
                if pixels[offset::scale] != kept:
                    raise ValueError(f"row {y}: pixels {offset} apart within a block differ")
            rows.append(b"".join(kept))
        return Image(self.width // scale, self.height // scale, b"".join(rows))

    def area_mean(self, width, height):
        """A width x height picture, each pixel the mean of the pixels of this
        one it covers (ImageMagick's -scale, which averages areas)."""
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data
        result = subprocess.run(["convert", "ppm:-", "-scale", f"{width}x{height}!", "-depth",
                                 "8", "ppm:-"], input=ppm, capture_output=True, timeout=30)
        if result.returncode != 0:
            raise ValueError(f"convert failed: {result.stderr.decode().strip()}")
        return parse_ppm(result.stdout)

    def write_png(self, path):
        raw = b"".join(b"\x00" + self.row(y) for y in range(self.height))

        def chunk(kind, payload):
            body = kind + payload
            return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def _ppm_token(data, pos):
    if pos >= len(data):
        raise ValueError("PPM header cut short")
    while data[pos:pos + 1].isspace() or data[pos:pos + 1] == b"#":
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
        pos += 1
    end = pos
    while end < len(data) and not data[end:end + 1].isspace():
        end += 1
    return data[pos:end], end


def parse_ppm(data):
    magic, pos = _ppm_token(data, 0)
    if magic != b"P6":
        raise ValueError("not a binary PPM image")
    width, pos = _ppm_token(data, pos)
    height, pos = _ppm_token(data, pos)
    maxval, pos = _ppm_token(data, pos)
    if int(maxval) != 255:
        raise ValueError(f"PPM with maximum {int(maxval)}, want 255")
    width, height = int(width), int(height)
    start = pos + 1
    return Image(width, height, data[start:start + width * height * 3])


def bmp_pixels(data):
    """The pixels of a 24-bit uncompressed BMP file (its full bytes) as an Image."""
    if data[:2] != b"BM":
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        raise ValueError(f"BMP with {bits} bits and compression {compression}, want 24 and 0")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        source = abs(height) - 1 - y if height > 0 else y
        start = offset + source * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    return Image(width, abs(height), b"".join(rows))
