// Fills, one-pixel lines and ellipse outlines on a scaled window, each against
// the device grid: client edge x lands on device edge floor(x * scale + 0.5),
// and a one-pixel line is max(1, round(scale)) device pixels wide. Drawn on
// the window's DC and through a back buffer, as the game draws.
#include "colour_check.h"

#include "plain_window.h"

#include <windows.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace hl = w32layer::headless;

// The scales are quarters and halves, which a double holds exactly, so the edge arithmetic and the
// equality check on the window's scale in SetUp carry no rounding noise.
constexpr double kScales[] = {0.75, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
const COLORREF kGround = RGB(0, 128, 0);
const COLORREF kPaint = RGB(190, 239, 255);
const COLORREF kPen = RGB(20, 30, 200);

// A half rounds up: client 3 at 1.5 is 4.5 and lands on device edge 5. Edges are rounded, never
// widths, so two rectangles that share a client edge share the device edge too.
int Edge(double scale, int x) {
    return static_cast<int>(std::floor(x * scale + 0.5));
}

// std::lround takes halves away from zero, so 1.25 gives 1, 1.5 gives 2 and 2.5 gives 3. The lower
// bound of 1 would matter only for a scale below 0.5.
int LineWidth(double scale) {
    return std::max(1, static_cast<int>(std::lround(scale)));
}

// Device pixels [left, right) x [top, bottom).
struct Box {
    int left, top, right, bottom;
};

// A client box on the device grid; one pixel across, it is a line.
Box OnDevice(double scale, const RECT& client) {
    // Left and top always come from the grid. For a side longer than one client pixel the far edge
    // does too: {3, 4, 10, 9} at 1.5 becomes [5, 15) x [6, 14).
    Box box{Edge(scale, client.left), Edge(scale, client.top), Edge(scale, client.right),
            Edge(scale, client.bottom)};
    // Rounding both edges would make a line's width depend on its position. Client 5 to 6 at 1.25
    // has the edges 6 and 8, two pixels, but the line is one wide, so the box is [6, 7). At 1.5
    // the edges 8 and 9 would be too narrow, and the box is [8, 10).
    if (client.right - client.left == 1) {
        box.right = box.left + LineWidth(scale);
    }
    if (client.bottom - client.top == 1) {
        box.bottom = box.top + LineWidth(scale);
    }
    return box;
}

std::string Describe(const Box& box) {
    std::ostringstream text;
    text << "[" << box.left << ", " << box.right << ") x [" << box.top << ", " << box.bottom << ")";
    return text.str();
}

enum class Route { WindowDc, BackBuffer };

std::string RouteName(Route route) {
    return route == Route::WindowDc ? "on the window DC" : "through a back buffer";
}

class DeviceGrid : public testing::TestWithParam<double> {
  protected:
    static constexpr const wchar_t* kClass = L"DeviceGrid";

    void SetUp() override {
        hl::Reset();
        // The scale is set before the window is opened, and the check below makes sure the window
        // really has it; otherwise every expected box would be worked out for the wrong grid.
        hl::SetScale(GetParam());
        // The class brush is grey, unlike the ground, paint and pen colours, so a device pixel
        // that Paint's ground fill misses shows up as wrong.
        hwnd_ = OpenPlainWindow(kClass, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                WS_CAPTION | WS_SYSMENU, 160, 120);
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_EQ(hl::WindowScale(hwnd_), GetParam());
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
        ground_ = CreateSolidBrush(kGround);
    }
    // This runs even when an ASSERT in SetUp has failed, so the handles may still be null. The
    // window goes before its class, which cannot be unregistered while a window uses it, and the
    // scale is put back because it outlives the fixture.
    void TearDown() override {
        DeleteObject(ground_);
        DestroyWindow(hwnd_);
        UnregisterClassW(kClass, hl::Instance());
        hl::SetScale(1.0);
    }

    // The client area on the ground colour, then `draw`, presented by the route.
    hl::Frame Paint(Route route, const std::function<void(HDC)>& draw) {
        // The whole client area is filled again on every call, so no figure from an earlier row or
        // route is left in the pixels that are read.
        RECT client{};
        GetClientRect(hwnd_, &client);
        HDC window = GetDC(hwnd_);
        if (route == Route::WindowDc) {
            FillRect(window, &client, ground_);
            draw(window);
        } else {
            HDC dc = CreateCompatibleDC(window);
            // The bitmap is made to match the window's DC. A new memory DC holds a monochrome
            // bitmap, and one made to match that would lose the colours.
            HBITMAP bitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
            HGDIOBJ old = SelectObject(dc, bitmap);
            FillRect(dc, &client, ground_);
            draw(dc);
            BitBlt(window, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            // The first bitmap is selected back so that the DC no longer holds this one when it is
            // deleted.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        ReleaseDC(hwnd_, window);
        const hl::Frame device = hl::DevicePixels(hwnd_);
        // These are EXPECTs because an ASSERT cannot be used in a function that returns a value.
        // The client area starts at 0, so its right and bottom edges alone give the frame's size.
        EXPECT_EQ(device.width, Edge(GetParam(), client.right));
        EXPECT_EQ(device.height, Edge(GetParam(), client.bottom));
        return device;
    }

    // Every device pixel: those in `box` the paint, all others the ground.
    static void ExpectOnly(const hl::Frame& device, const Box& box, COLORREF paint) {
        int wrong = 0, firstX = 0, firstY = 0;
        COLORREF firstColour = 0;
        for (int y = 0; y < device.height; ++y) {
            for (int x = 0; x < device.width; ++x) {
                const bool inside =
                    x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                const COLORREF colour = device.Color(x, y);
                // The count goes up only on a mismatch, and the old value 0 marks the first one. A
                // shifted figure therefore gives one failure with a total and a place, not one for
                // each pixel.
                if (colour != (inside ? paint : kGround) && wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                    firstColour = colour;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "device pixels off " << Describe(box) << ", the first at (" << firstX
                            << ", " << firstY << "): " << colour_check::Hex(firstColour);
    }

    HWND hwnd_ = nullptr;
    HBRUSH ground_ = nullptr;
};

struct Fill {
    const char* name;
    RECT rect;
};

const Fill kFills[] = {
    {"plain", {3, 4, 10, 9}},
    {"at the origin", {0, 0, 7, 5}},
    {"odd edges", {13, 7, 30, 22}},
    {"one pixel wide", {5, 2, 6, 19}},
    {"one pixel tall", {11, 13, 38, 14}},
    {"one pixel", {17, 21, 18, 22}},
};

TEST_P(DeviceGrid, FillsTakeTheirScaledEdges) {
    const double scale = GetParam();
    HBRUSH brush = CreateSolidBrush(kPaint);
    for (Route route : {Route::WindowDc, Route::BackBuffer}) {
        for (const Fill& fill : kFills) {
            SCOPED_TRACE(std::string(fill.name) + ", " + RouteName(route));
            // The lambda may capture by reference, since Paint calls it before returning. Both
            // routes are held to the same box, so a back buffer may not blur or shift the edges.
            const hl::Frame device = Paint(route, [&](HDC dc) { FillRect(dc, &fill.rect, brush); });
            ExpectOnly(device, OnDevice(scale, fill.rect), kPaint);
        }
    }
    DeleteObject(brush);
}

struct Line {
    const char* name;
    POINT from, to;
    RECT taken;  // the client pixels of the line at 1x: its last point left out
};

// LineTo leaves out its end point, so direction matters: from 21 to 4 the pixels are 5 to 21,
// hence {5, 11, 22, 12}, while rightwards from 2 to 20 they are 2 to 19.
const Line kLines[] = {
    {"rightwards", {2, 5}, {20, 5}, {2, 5, 20, 6}},
    {"leftwards", {21, 11}, {4, 11}, {5, 11, 22, 12}},
    {"downwards", {9, 3}, {9, 17}, {9, 3, 10, 17}},
    {"upwards", {27, 30}, {27, 13}, {27, 14, 28, 31}},
    {"two pixels", {31, 8}, {33, 8}, {31, 8, 33, 9}},
};

TEST_P(DeviceGrid, OnePixelLinesAreRoundScaleWide) {
    const double scale = GetParam();
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    for (Route route : {Route::WindowDc, Route::BackBuffer}) {
        for (const Line& line : kLines) {
            SCOPED_TRACE(std::string(line.name) + ", " + RouteName(route));
            const hl::Frame device = Paint(route, [&](HDC dc) {
                HGDIOBJ old = SelectObject(dc, pen);
                MoveToEx(dc, line.from.x, line.from.y, nullptr);
                LineTo(dc, line.to.x, line.to.y);
                // The old pen is selected back each time, as a pen still selected into a DC cannot
                // be deleted at the end of the test.
                SelectObject(dc, old);
            });
            ExpectOnly(device, OnDevice(scale, line.taken), kPen);
        }
    }
    DeleteObject(pen);
}

const RECT kEllipses[] = {
    {4, 4, 30, 20},
    {7, 3, 19, 27},
    {10, 10, 21, 19},
    {3, 5, 44, 46},
};

// The figure fills its scaled box to the box's edges, no further; across its
// middle row and down its middle column the outline is as wide as a scaled
// one-pixel line, the brush inside it.
TEST_P(DeviceGrid, EllipseOutlinesAreRoundScaleWide) {
    const double scale = GetParam();
    const int width = LineWidth(scale);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HBRUSH brush = CreateSolidBrush(kPaint);
    for (Route route : {Route::WindowDc, Route::BackBuffer}) {
        for (const RECT& r : kEllipses) {
            SCOPED_TRACE("Ellipse(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
                         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "), " +
                         RouteName(route));
            const hl::Frame device = Paint(route, [&](HDC dc) {
                HGDIOBJ oldPen = SelectObject(dc, pen);
                HGDIOBJ oldBrush = SelectObject(dc, brush);
                Ellipse(dc, r.left, r.top, r.right, r.bottom);
                SelectObject(dc, oldPen);
                SelectObject(dc, oldBrush);
            });
            const Box box{Edge(scale, r.left), Edge(scale, r.top), Edge(scale, r.right),
                          Edge(scale, r.bottom)};
            // The box starts inside out, so the first pixel off the ground colour sets all four
            // sides. If nothing is drawn it stays that way and the comparison fails.
            Box drawn{device.width, device.height, 0, 0};
            for (int y = 0; y < device.height; ++y) {
                for (int x = 0; x < device.width; ++x) {
                    if (device.Color(x, y) != kGround) {
                        drawn = Box{std::min(drawn.left, x), std::min(drawn.top, y),
                                    std::max(drawn.right, x + 1), std::max(drawn.bottom, y + 1)};
                    }
                }
            }
            EXPECT_EQ(Describe(drawn), Describe(box));

            // For {10, 10, 21, 19} at 2.5 the box is [25, 53) x [25, 48), so the row is 36 and the
            // column 39. From the left, pixels 25 to 27 must be pen and 28 brush; from the right,
            // 52 down to 50 pen and 49 brush.
            const int row = box.top + (box.bottom - box.top) / 2;
            const int column = box.left + (box.right - box.left) / 2;
            // Outline pixels from each end inwards, then the first brush pixel.
            struct End {
                const char* side;
                int x, y, dx, dy;
            };
            // Right and bottom are exclusive, so those two walks start one pixel further in.
            const End ends[] = {{"left", box.left, row, 1, 0},
                                {"right", box.right - 1, row, -1, 0},
                                {"top", column, box.top, 0, 1},
                                {"bottom", column, box.bottom - 1, 0, -1}};
            for (const End& end : ends) {
                SCOPED_TRACE(end.side);
                for (int i = 0; i < width; ++i) {
                    EXPECT_COLOUR(device.Color(end.x + i * end.dx, end.y + i * end.dy), kPen)
                        << i << " device pixels in";
                }
                // The pixel just past the outline must be brush, which catches an outline that is
                // too wide; the loop above catches one that is too narrow.
                EXPECT_COLOUR(device.Color(end.x + width * end.dx, end.y + width * end.dy), kPaint)
                    << width << " device pixels in";
            }
        }
    }
    DeleteObject(pen);
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Scales, DeviceGrid, testing::ValuesIn(kScales), [](const auto& row) {
    // A test name may not hold a dot, so the scale is written in hundredths: 0.75 becomes x75 and
    // 2.5 becomes x250.
    return "x" + std::to_string(std::lround(row.param * 100));
});

}  // namespace
