// The game presents a new back buffer every frame, mostly equal to the last
// one; the window must still show each frame exactly. Here frames differ
// from the one before in one way only: the part of the picture copied, the
// part of a source copied into it, a colour, or a change at the far edge.
#include <windows.h>
#include <win32_layer/headless.h>

#include "case_name.h"
#include "colour_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace headless = w32layer::headless;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A colour for every 10 x 10 cell, so a picture shifted by any offset differs.
COLORREF CellColour(int x, int y) {
    const int i = x / 10, j = y / 10;
    return RGB(10 + 9 * i, 20 + 11 * j, (i * 7 + j * 13) % 256);
}

COLORREF Pattern(int x, int y) {
    return RGB(x * 9 + 3, y * 13 + 5, (x + y) * 3);
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

class FrameAgain : public testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = headless::Instance();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"FrameAgain";
        RegisterClassExW(&wc);
        hwnd_ = CreateWindowExW(0, L"FrameAgain", L"FrameAgain",
                                WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, 800,
                                480, nullptr, nullptr, headless::Instance(), nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        UnregisterClassW(L"FrameAgain", headless::Instance());
    }

    // A fresh width x height back buffer drawn by `draw`, copied to the
    // window's (0, 0) from its (sx, sy), `copyWidth` x `copyHeight` of it.
    void Present(int width, int height, const std::function<void(HDC)>& draw, int sx = 0,
                 int sy = 0, int copyWidth = 0, int copyHeight = 0) {
        HDC window = GetDC(hwnd_);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
        SelectObject(dc, bitmap);
        draw(dc);
        BitBlt(window, 0, 0, copyWidth > 0 ? copyWidth : width,
               copyHeight > 0 ? copyHeight : height, dc, sx, sy, SRCCOPY);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd_, window);
    }

    // Every pixel of the window's block [0, width) x [0, height) against
    // `expected`; the first that differs, or "" when none does.
    std::string Differs(int width, int height, const std::function<COLORREF(int, int)>& expected) {
        const headless::Frame frame = headless::CurrentPixels(hwnd_);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (frame.Color(x, y) != expected(x, y)) {
                    return "(" + std::to_string(x) + ", " + std::to_string(y) +
                           "): " + colour_check::Hex(frame.Color(x, y)) + " against " +
                           colour_check::Hex(expected(x, y));
                }
            }
        }
        return "";
    }

    HWND hwnd_ = nullptr;
};

void DrawCells(HDC dc, int width, int height) {
    for (int y = 0; y < height; y += 10) {
        for (int x = 0; x < width; x += 10) {
            Fill(dc, x, y, x + 10, y + 10, CellColour(x, y));
        }
    }
}

// One picture, copied to the same place twice from two parts of it: from
// the same back buffer, and from a fresh one drawn the same.
TEST_F(FrameAgain, OnePictureFromTwoSourceOffsetsShowsEachPart) {
    for (bool sameBuffer : {true, false}) {
        SCOPED_TRACE(sameBuffer ? "the same back buffer" : "an equal fresh back buffer");
        Present(
            200, 120, [](HDC dc) { DrawCells(dc, 200, 120); }, 0, 0, 100, 60);
        EXPECT_EQ(Differs(100, 60, CellColour), "");
        if (sameBuffer) {
            HDC window = GetDC(hwnd_);
            HDC dc = CreateCompatibleDC(window);
            HBITMAP bitmap = CreateCompatibleBitmap(window, 200, 120);
            SelectObject(dc, bitmap);
            DrawCells(dc, 200, 120);
            BitBlt(window, 0, 0, 100, 60, dc, 0, 0, SRCCOPY);
            BitBlt(window, 0, 0, 100, 60, dc, 50, 30, SRCCOPY);
            DeleteDC(dc);
            DeleteObject(bitmap);
            ReleaseDC(hwnd_, window);
        } else {
            Present(
                200, 120, [](HDC dc) { DrawCells(dc, 200, 120); }, 50, 30, 100, 60);
        }
        EXPECT_EQ(Differs(100, 60, [](int x, int y) { return CellColour(x + 50, y + 30); }), "");
    }
}

// Two frames whose only difference is where in a source bitmap a copy
// into the back buffer starts.
TEST_F(FrameAgain, ACopyFromAnotherPartOfItsSourceShows) {
    HDC screen = GetDC(nullptr);
    HBITMAP source = CreateCompatibleBitmap(screen, 40, 30);
    ReleaseDC(nullptr, screen);
    HDC sourceDc = CreateCompatibleDC(nullptr);
    SelectObject(sourceDc, source);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            SetPixel(sourceDc, x, y, Pattern(x, y));
        }
    }
    for (const POINT from : {POINT{0, 0}, POINT{10, 10}, POINT{0, 10}, POINT{10, 0}}) {
        SCOPED_TRACE("from (" + std::to_string(from.x) + ", " + std::to_string(from.y) + ")");
        Present(200, 120, [&](HDC dc) {
            Fill(dc, 0, 0, 200, 120, RGB(0, 128, 0));
            BitBlt(dc, 20, 20, 30, 20, sourceDc, from.x, from.y, SRCCOPY);
        });
        EXPECT_EQ(Differs(200, 120,
                          [&](int x, int y) {
                              const bool inside = x >= 20 && x < 50 && y >= 20 && y < 40;
                              return inside ? Pattern(x - 20 + from.x, y - 20 + from.y)
                                            : RGB(0, 128, 0);
                          }),
                  "");
    }
    DeleteDC(sourceDc);
    DeleteObject(source);
}

// The same fills in the same places, one of them in a new colour.
struct Recolour {
    const char* name;
    RECT rect;  // the fill that changes colour, over a green ground
};

class RecolouredFill : public FrameAgain, public testing::WithParamInterface<Recolour> {};

void PrintTo(const Recolour& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(RecolouredFill, ShowsItsNewColour) {
    const RECT r = GetParam().rect;
    for (COLORREF colour : {RGB(220, 30, 40), RGB(20, 40, 230), RGB(220, 30, 41), RGB(0, 128, 0)}) {
        SCOPED_TRACE(std::to_string(colour));
        Present(200, 120, [&](HDC dc) {
            Fill(dc, 0, 0, 200, 120, RGB(0, 128, 0));
            Fill(dc, r.left, r.top, r.right, r.bottom, colour);
        });
        EXPECT_EQ(Differs(200, 120,
                          [&](int x, int y) {
                              const bool inside =
                                  x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                              return inside ? colour : RGB(0, 128, 0);
                          }),
                  "");
    }
}

const Recolour kRecolours[] = {
    {"the whole picture", {0, 0, 200, 120}},
    {"a small square", {70, 40, 90, 60}},
    {"a single pixel", {5, 5, 6, 6}},
    {"along the right edge", {190, 0, 200, 120}},
};
INSTANTIATE_TEST_SUITE_P(Fills, RecolouredFill, testing::ValuesIn(kRecolours),
                         [](const auto& test) { return CaseName(test.param.name); });

// A frame that differs from the last one only at the right or bottom edge of
// the picture, for widths and heights that do and do not end on a round number.
struct EdgeChange {
    const char* name;
    int width, height;
    bool right;  // else the bottom edge
};

class ChangeAtTheEdge : public FrameAgain, public testing::WithParamInterface<EdgeChange> {};

void PrintTo(const EdgeChange& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(ChangeAtTheEdge, Shows) {
    const EdgeChange& c = GetParam();
    const RECT mark = c.right ? RECT{c.width - 3, c.height / 2, c.width, c.height / 2 + 4}
                              : RECT{c.width / 2, c.height - 2, c.width / 2 + 5, c.height};
    for (bool marked : {false, true, false}) {
        SCOPED_TRACE(marked ? "marked" : "plain");
        Present(c.width, c.height, [&](HDC dc) {
            Fill(dc, 0, 0, c.width, c.height, RGB(0, 128, 0));
            if (marked) {
                Fill(dc, mark.left, mark.top, mark.right, mark.bottom, RGB(190, 239, 255));
            }
        });
        EXPECT_EQ(Differs(c.width, c.height,
                          [&](int x, int y) {
                              const bool inside = marked && x >= mark.left && x < mark.right &&
                                                  y >= mark.top && y < mark.bottom;
                              return inside ? RGB(190, 239, 255) : RGB(0, 128, 0);
                          }),
                  "");
    }
}

const EdgeChange kEdges[] = {
    {"right of 200", 200, 120, true},   {"right of 256", 256, 120, true},
    {"right of 97", 97, 60, true},      {"right of 784", 784, 441, true},
    {"bottom of 120", 200, 120, false}, {"bottom of 441", 784, 441, false},
};
INSTANTIATE_TEST_SUITE_P(Edges, ChangeAtTheEdge, testing::ValuesIn(kEdges),
                         [](const auto& test) { return CaseName(test.param.name); });

}  // namespace
