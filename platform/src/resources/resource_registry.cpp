#include "resources/resource_registry.h"

#include <cstring>
#include <forward_list>
#include <map>
#include <vector>

namespace w32layer::resources {

namespace {

std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Reached from static initialisers in other files, so built on first use.
std::map<std::string, EmbeddedBitmap>& Bitmaps() {
    static std::map<std::string, EmbeddedBitmap> bitmaps;
    return bitmaps;
}

// What win32_resources.cmake XORs a form with after its header.
constexpr std::uint8_t kFormMask = 0x5a;

std::uint32_t Little(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

// After the header, which is as in the file, all XORed with kFormMask: the
// number of colours less one, the colours, then for each row its left half
// as colour numbers, the first and the number of right-half pixels that
// differ from the left half's mirror image, their colour numbers and the
// row's padding. False when the form does not add up to file_size bytes.
bool Unmirror(const unsigned char* data, std::size_t size, std::size_t file_size,
              std::vector<std::uint8_t>& file) {
    if (size < 26) {
        return false;
    }
    const std::size_t offset = Little(data + 10, 4);
    const std::size_t width = Little(data + 18, 4);
    auto height = static_cast<std::int32_t>(Little(data + 22, 4));
    if (offset >= size || width == 0 || width > 511 || height == 0) {
        return false;
    }
    const auto rows =
        static_cast<std::size_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    const std::size_t colours = (data[offset] ^ kFormMask) + 1u;
    if (file_size != offset + stride * rows || size - offset - 1 < colours * 3) {
        return false;
    }
    const std::size_t left = (width + 1) / 2;
    const std::size_t right = width - left;
    const std::size_t pad = stride - width * 3;
    file.resize(file_size);
    std::memcpy(file.data(), data, offset);
    std::uint8_t palette[256 * 3] = {};
    const unsigned char* in = data + offset + 1;
    const unsigned char* const end = data + size;
    auto take = [&in](std::uint8_t* to, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            to[i] = static_cast<std::uint8_t>(*in++ ^ kFormMask);
        }
    };
    // Colour numbers are checked against the palette as they are read.
    bool numbersFit = true;
    auto paint = [&](std::uint8_t* to, std::size_t pixels) {
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t colour = *in++ ^ kFormMask;
            numbersFit = numbersFit && colour < colours;
            std::memcpy(to + i * 3, palette + colour * 3, 3);
        }
    };
    take(palette, colours * 3);
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = file.data() + offset + row * stride;
        if (static_cast<std::size_t>(end - in) < left + 2) {
            return false;
        }
        paint(line, left);
        for (std::size_t i = 0; i < right; ++i) {
            std::memcpy(line + (width - 1 - i) * 3, line + i * 3, 3);
        }
        std::uint8_t counts[2];
        take(counts, 2);
        const std::size_t first = counts[0];
        const std::size_t count = counts[1];
        if (first + count > right || static_cast<std::size_t>(end - in) < count + pad) {
            return false;
        }
        paint(line + (left + first) * 3, count);
        take(line + width * 3, pad);
    }
    return numbersFit && in == end;
}

}  // namespace

const EmbeddedBitmap* FindBitmap(const std::string& name) {
    auto& bitmaps = Bitmaps();
    auto found = bitmaps.find(Folded(name));
    return found == bitmaps.end() ? nullptr : &found->second;
}

}  // namespace w32layer::resources

namespace w32layer {

void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size) {
    if (name == nullptr || data == nullptr) {
        return;
    }
    resources::Bitmaps()[resources::Folded(name)] = resources::EmbeddedBitmap{data, size};
}

void RegisterMirroredBitmapResource(const char* name, const unsigned char* data, std::size_t size,
                                    std::size_t file_size) {
    // The files made again, for the life of the program like the embedded bytes.
    static std::forward_list<std::vector<std::uint8_t>> files;
    if (name == nullptr || data == nullptr) {
        return;
    }
    std::vector<std::uint8_t>& file = files.emplace_front();
    if (!resources::Unmirror(data, size, file_size, file)) {
        files.pop_front();
        return;
    }
    RegisterBitmapResource(name, file.data(), file.size());
}

}  // namespace w32layer
