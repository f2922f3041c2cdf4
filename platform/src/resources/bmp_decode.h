// Reads a Windows .bmp file held in memory: uncompressed 24- and 32-bit
// pictures, bottom-up or top-down. Anything else, or any header that does not
// fit the bytes given, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace w32layer::resources {

struct DecodedBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down
};

std::optional<DecodedBitmap> DecodeBmp(const std::uint8_t* data, std::size_t size);

}  // namespace w32layer::resources
