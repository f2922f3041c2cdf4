#include "shared/system_icons.h"

namespace w32layer {
namespace {

constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kEdge = 0xFF3C3C3C;
constexpr std::uint32_t kTitle = 0xFF2A62B8;
constexpr std::uint32_t kTitleLight = 0xFF6A9AE0;
constexpr std::uint32_t kPane = 0xFFFFFFFF;
constexpr std::uint32_t kShade = 0xFFD8D8D8;

// The generic program icon that Windows shows for IDI_APPLICATION and, since
// Windows 2000, for IDI_WINLOGO: a program window with a blue title bar.
IconPicture ProgramWindow(int size) {
    IconPicture picture;
    picture.size = size;
    picture.argb.assign(static_cast<std::size_t>(size) * size, kClear);
    const int margin = size / 16;
    const int left = margin, top = margin + size / 16, right = size - margin - 1,
              bottom = size - margin - size / 16 - 1;
    const int titleBottom = top + size / 4;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            std::uint32_t colour = kPane;
            if (x == left || x == right || y == top || y == bottom) {
                colour = kEdge;
            } else if (y < titleBottom) {
                colour = y == top + 1 ? kTitleLight : kTitle;
            } else if (y == titleBottom) {
                colour = kEdge;
            } else if (x == right - 1 || y == bottom - 1) {
                colour = kShade;
            }
            picture.argb[static_cast<std::size_t>(y) * size + x] = colour;
        }
    }
    return picture;
}

// The resource number a shared icon's handle names, or 0.
std::uintptr_t SharedIconId(HICON icon) {
    const auto value = reinterpret_cast<std::uintptr_t>(icon);
    if (value < kSharedIconBase || (value - kSharedIconBase) % 16 != 0) {
        return 0;
    }
    return (value - kSharedIconBase) / 16;
}

constexpr std::uintptr_t kApplication = 32512, kWarning = 32515, kWinLogo = 32517;

// Windows 10's warning sign: amber, point up, as wide as the icon, a 32nd of
// its side clear above and below.
constexpr IconTriangle kWarningTriangle{
    {0.5, 0.0, 1.0}, {1.0 / 32, 31.0 / 32, 31.0 / 32}, RGB(255, 185, 0)};

}  // namespace

std::vector<IconPicture> SharedIconPictures(HICON icon) {
    // IDI_APPLICATION and IDI_WINLOGO; the others have no picture (the
    // warning icon is drawn on a DC as a shape, SharedIconTriangle).
    const std::uintptr_t id = SharedIconId(icon);
    if (id != kApplication && id != kWinLogo) {
        return {};
    }
    return {ProgramWindow(16), ProgramWindow(32), ProgramWindow(48)};
}

const IconTriangle* SharedIconTriangle(HICON icon) {
    return SharedIconId(icon) == kWarning ? &kWarningTriangle : nullptr;
}

}  // namespace w32layer
