// The warning icon's triangle at the scales a desktop or a page asks for:
// drawn afresh at the device's resolution, its slanted edges blended by
// coverage (no stair steps), its inside the solid colour, and nothing beyond
// it touched. The same on the window DC, through a back buffer, and when a
// later frame repaints only part of it.
#include "gdi/draw_icon.h"

#include "plain_window.h"

#include <windows.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

namespace hl = w32layer::headless;

constexpr double kScales[] = {1.0, 1.25, 1.5, 2.0, 3.0};
constexpr int kLeft = 24, kTop = 26, kSize = 32;  // where a message box puts its icon
constexpr COLORREF kGround = RGB(255, 255, 255);
constexpr std::uint32_t kGroundPixel = 0xFFFFFF;
constexpr std::uint32_t kAmber = 0xFFB900;

// The triangle in device pixels, as the icon describes it: point up, as wide
// as the box, a 32nd of the box clear above and below.
struct Triangle {
    double apexX, apexY, baseY, baseLeft, baseRight;

    static Triangle At(double scale) {
        return Triangle{(kLeft + kSize / 2.0) * scale, (kTop + 1.0) * scale,
                        (kTop + kSize - 1.0) * scale, kLeft * scale, (kLeft + kSize) * scale};
    }
    // The triangle's left and right edge on the horizontal line at y.
    double LeftAt(double y) const {
        return apexX + (baseLeft - apexX) * (y - apexY) / (baseY - apexY);
    }
    double RightAt(double y) const {
        return apexX + (baseRight - apexX) * (y - apexY) / (baseY - apexY);
    }
};

// How much of the amber a pixel over the ground holds, 0 to 255: the ground
// is white, so the blue channel falls from 255 to 0 as the triangle covers it.
int Cover(std::uint32_t pixel) {
    return 255 - static_cast<int>(pixel & 0xFF);
}

enum class Route { WindowDc, BackBuffer };

class SmoothIcon : public testing::TestWithParam<double> {
  protected:
    static constexpr const wchar_t* kClass = L"SmoothIcon";

    void SetUp() override {
        hl::Reset();
        hl::SetScale(GetParam());
        hwnd_ = OpenPlainWindow(kClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                WS_CAPTION | WS_SYSMENU, 160, 120);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
        ground_ = CreateSolidBrush(kGround);
        warning_ = LoadIconW(nullptr, IDI_WARNING);
    }
    void TearDown() override {
        DeleteObject(ground_);
        DestroyWindow(hwnd_);
        UnregisterClassW(kClass, hl::Instance());
        hl::SetScale(1.0);
    }

    // The client area on the ground, the icon, then `more`, presented by the route.
    hl::Frame Draw(Route route, int markX = -1) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        HDC window = GetDC(hwnd_);
        auto paint = [&](HDC dc) {
            FillRect(dc, &client, ground_);
            EXPECT_TRUE(w32layer::gdi::DrawSharedIcon(dc, warning_, kLeft, kTop, kSize));
            if (markX >= 0) {
                const RECT mark{markX, kTop + kSize + 4, markX + 2, kTop + kSize + 6};
                FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
        };
        if (route == Route::WindowDc) {
            paint(window);
        } else {
            HDC dc = CreateCompatibleDC(window);
            HBITMAP bitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
            HGDIOBJ old = SelectObject(dc, bitmap);
            paint(dc);
            BitBlt(window, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        ReleaseDC(hwnd_, window);
        return hl::DevicePixels(hwnd_);
    }

    HWND hwnd_ = nullptr;
    HBRUSH ground_ = nullptr;
    HICON warning_ = nullptr;
};

// Set NEKOFLIP_ICON_PICTURES to a folder to get each scale's pixels as a PPM file there.
void MaybeWrite(const hl::Frame& frame, double scale) {
    const char* folder = std::getenv("NEKOFLIP_ICON_PICTURES");
    if (folder == nullptr) {
        return;
    }
    const std::string path =
        std::string(folder) + "/warning_" + std::to_string(std::lround(scale * 100)) + ".ppm";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fprintf(out, "P6 %d %d 255\n", frame.width, frame.height);
        for (std::uint32_t pixel : frame.pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                          static_cast<unsigned char>(pixel >> 8),
                                          static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
}

TEST_P(SmoothIcon, EdgesBlendInsideIsSolidOutsideUntouched) {
    const double scale = GetParam();
    const hl::Frame frame = Draw(Route::WindowDc);
    MaybeWrite(frame, scale);
    const Triangle shape = Triangle::At(scale);
    int rows = 0;
    // From where the triangle is four pixels wide, so that its two edges
    // never share a pixel, to the row above its base.
    const double wide = shape.apexY + 4 * (shape.baseY - shape.apexY) / (kSize * scale);
    for (int y = static_cast<int>(std::ceil(wide));
         y + 1 < static_cast<int>(std::floor(shape.baseY)); ++y) {
        ++rows;
        // Across each slanted edge: ground, then blends that only grow, then amber.
        const int leftOut =
            static_cast<int>(std::floor(std::min(shape.LeftAt(y), shape.LeftAt(y + 1)))) - 1;
        const int rightOut =
            static_cast<int>(std::ceil(std::max(shape.RightAt(y), shape.RightAt(y + 1))));
        const int centre = static_cast<int>(shape.apexX);
        for (const int side : {-1, 1}) {
            const int from = side < 0 ? leftOut : rightOut;
            EXPECT_EQ(frame.Pixel(from, y), kGroundPixel)
                << "scale " << scale << ", row " << y << ": outside the edge at " << from;
            int blends = 0, last = 0;
            for (int x = from; x != centre; x -= side) {
                const int cover = Cover(frame.Pixel(x, y));
                EXPECT_GE(cover, last) << "scale " << scale << ", row " << y << ", x " << x
                                       << ": the blend falls back towards the inside";
                last = cover;
                blends += cover > 0 && cover < 255 ? 1 : 0;
            }
            EXPECT_GE(blends, 1) << "scale " << scale << ", row " << y
                                 << ": a hard step, no blended pixel on the "
                                 << (side < 0 ? "left" : "right") << " edge";
        }
        // The inside, one pixel clear of both edges, is the solid colour.
        for (int x =
                 static_cast<int>(std::ceil(std::max(shape.LeftAt(y), shape.LeftAt(y + 1)))) + 1;
             x + 1 < static_cast<int>(std::floor(std::min(shape.RightAt(y), shape.RightAt(y + 1))));
             ++x) {
            ASSERT_EQ(frame.Pixel(x, y), kAmber)
                << "scale " << scale << " at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(rows, 20 * scale);
    // Beyond the triangle's box nothing changed.
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool near = x >= std::floor(shape.baseLeft) - 1 &&
                              x <= std::ceil(shape.baseRight) && y >= std::floor(shape.apexY) - 1 &&
                              y <= std::ceil(shape.baseY);
            if (!near) {
                ASSERT_EQ(frame.Pixel(x, y), kGroundPixel)
                    << "scale " << scale << ": touched at (" << x << ", " << y << ")";
            }
        }
    }
}

// A back buffer's picture is painted by tiles; the icon straddles several.
TEST_P(SmoothIcon, BackBufferAndPartialRepaintMatchTheWindowDc) {
    const hl::Frame direct = Draw(Route::WindowDc);
    const hl::Frame buffered = Draw(Route::BackBuffer);
    ASSERT_EQ(buffered.width, direct.width);
    EXPECT_EQ(buffered.pixels, direct.pixels) << "scale " << GetParam();
    // The next frame changes one tile under the icon: only that tile is painted again.
    const hl::Frame marked = Draw(Route::BackBuffer, kLeft + kSize / 2);
    const hl::Frame markedDirect = Draw(Route::WindowDc, kLeft + kSize / 2);
    EXPECT_EQ(marked.pixels, markedDirect.pixels) << "scale " << GetParam();
    EXPECT_NE(marked.pixels, direct.pixels);
}

INSTANTIATE_TEST_SUITE_P(Scales, SmoothIcon, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<double>& param) {
                             return "Scale" + std::to_string(std::lround(param.param * 100));
                         });

TEST(SmoothIconHandle, OnlyTheWarningIconIsAShape) {
    hl::Reset();
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(w32layer::gdi::DrawSharedIcon(dc, LoadIconW(nullptr, IDI_APPLICATION), 0, 0, 32));
    EXPECT_FALSE(w32layer::gdi::DrawSharedIcon(dc, nullptr, 0, 0, 32));
    EXPECT_FALSE(w32layer::gdi::DrawSharedIcon(nullptr, LoadIconW(nullptr, IDI_WARNING), 0, 0, 32));
    EXPECT_TRUE(w32layer::gdi::DrawSharedIcon(dc, LoadIconW(nullptr, IDI_WARNING), 0, 0, 32));
    DeleteDC(dc);
}

}  // namespace
