#include "core/memory_notice.h"

#include "core/api_boundary.h"
#include "core/client_pixels.h"
#include "core/layer_state.h"
#include "shared/say_once.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace w32layer::core {
namespace {

constexpr char kNotice[] = "Out of memory: this window cannot be drawn.";
constexpr std::uint32_t kBand = 0x800000;  // dark red, 0x00RRGGBB
constexpr std::uint32_t kInk = 0xFFFFFF;

// The notice's letters, 5 x 7 font pixels each, a row a byte, the leftmost
// pixel in bit 4; a letter takes 6 font pixels across and a line 10 down.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = 6;
constexpr int kLineHeight = 10;

struct Glyph {
    char letter;
    std::uint8_t rows[kGlyphHeight];
};

constexpr Glyph kGlyphs[] = {
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0A, 0x04, 0x08}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

const std::uint8_t* RowsOf(char letter) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == letter) {
            return glyph.rows;
        }
    }
    return nullptr;  // a space
}

// The pixels a window is shown from.
struct Target {
    std::uint32_t* pixels;
    int width;
    int height;
    std::ptrdiff_t stride;
};

void Fill(const Target& target, int left, int top, int right, int bottom, std::uint32_t colour) {
    right = std::min(right, target.width);
    bottom = std::min(bottom, target.height);
    for (int y = std::max(top, 0); y < bottom; ++y) {
        std::fill(target.pixels + y * target.stride + std::max(left, 0),
                  target.pixels + y * target.stride + std::max(right, left), colour);
    }
}

// Calls visit(line, first, length) for the notice's lines of at most
// `columns` letters, broken at spaces; returns how many there are.
template <class Visit>
int EachLine(int columns, Visit&& visit) {
    constexpr int kLength = static_cast<int>(std::size(kNotice)) - 1;
    int lines = 0;
    int first = 0;
    while (first < kLength) {
        int end = std::min(first + columns, kLength);
        if (end < kLength) {
            int space = end;
            while (space > first && kNotice[space] != ' ') {
                --space;
            }
            end = space > first ? space : end;
        }
        visit(lines++, first, end - first);
        first = end;
        while (first < kLength && kNotice[first] == ' ') {
            ++first;
        }
    }
    return lines;
}

// The band with the notice across the top, its font pixels a whole number of
// device pixels, larger on a wider window.
void Stamp(const Target& target) {
    const int size = std::clamp(target.width / 392, 1, 4);
    const int margin = 4 * size;
    const int columns = std::max((target.width - 2 * margin) / (kAdvance * size), 1);
    const int lines = EachLine(columns, [](int, int, int) {});
    Fill(target, 0, 0, target.width, 2 * margin + ((lines - 1) * kLineHeight + kGlyphHeight) * size,
         kBand);
    EachLine(columns, [&](int line, int first, int length) {
        const int top = margin + line * kLineHeight * size;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t* rows = RowsOf(kNotice[first + i]);
            const int left = margin + i * kAdvance * size;
            for (int y = 0; rows != nullptr && y < kGlyphHeight; ++y) {
                for (int x = 0; x < kGlyphWidth; ++x) {
                    if ((rows[y] & (0x10 >> x)) != 0) {
                        Fill(target, left + x * size, top + y * size, left + (x + 1) * size,
                             top + (y + 1) * size, kInk);
                    }
                }
            }
        }
    });
}

unsigned g_shownFor = 0;  // ShortOfMemoryCount() when the notice was last shown

}  // namespace

void ShowMemoryNoticeIfShort() {
    const unsigned count = ShortOfMemoryCount();
    if (count == g_shownFor) {
        return;
    }
    g_shownFor = count;
    // On the stack: there may be no memory for a list.
    HWND shown[16];
    std::size_t windows = 0;
    for (const auto& [hwnd, window] : State().windows) {
        if (windows < std::size(shown) && window->visible && !window->minimized &&
            !window->destroying) {
            shown[windows++] = hwnd;
        }
    }
    for (std::size_t i = 0; i < windows; ++i) {
        Guarded([&] {
            auto window = LookUpWindow(shown[i]);
            if (window == nullptr) {
                return;
            }
            PlacePixels(*window, true);  // nothing to write into when their memory has gone
            PixelBuffer& buffer = window->pixels;
            const PixelBuffer::Pixels device = buffer.Device();
            const Target target =
                buffer.scale.Unit()
                    ? Target{buffer.data, buffer.width, buffer.height, buffer.stride}
                    : Target{device.data, device.width, device.height, device.stride};
            if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) {
                return;
            }
            Stamp(target);
            buffer.Replaced();  // no longer what the program drew there
            w32layer::PresentWindow(shown[i]);
        });
    }
}

}  // namespace w32layer::core
