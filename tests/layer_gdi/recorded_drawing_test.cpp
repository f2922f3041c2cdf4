// A colour bitmap keeps its drawing calls and makes pixels only when read; a
// window given a recorded picture paints only what differs from the one it
// shows. Whatever path a picture takes, its pixels must be the ones drawing
// the same calls directly gives: read back from the bitmap, presented on a
// window, after a source changed, after a read in the middle.
#include <windows.h>
#include <win32_layer/headless.h>

#include "case_name.h"
#include "colour_check.h"
#include "plain_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace headless = w32layer::headless;

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// Every pixel different, so a misplaced copy shows.
COLORREF Pattern(int x, int y) {
    return RGB(x * 9 + 3, y * 13 + 5, (x + y) * 3);
}

// What the scenes draw with; made once per test.
struct Things {
    HBITMAP pattern = nullptr;  // 40 x 30, pixels already made
    HBITMAP mono = nullptr;     // 16 x 8 monochrome stripes
    HFONT font = nullptr;
    HBRUSH green = nullptr, mark = nullptr, red = nullptr;
    HPEN bluePen = nullptr;

    Things() {
        HDC screen = GetDC(nullptr);
        pattern = CreateCompatibleBitmap(screen, 40, 30);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, pattern);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                SetPixel(dc, x, y, Pattern(x, y));
            }
        }
        DeleteDC(dc);
        const unsigned char stripes[16] = {0xF0, 0x0F, 0x0F, 0xF0, 0xAA, 0x55, 0x55, 0xAA,
                                           0xFF, 0x00, 0x00, 0xFF, 0x81, 0x18, 0x18, 0x81};
        mono = CreateBitmap(16, 8, 1, 1, stripes);
        font = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
        green = CreateSolidBrush(RGB(0, 128, 0));
        mark = CreateSolidBrush(RGB(190, 239, 255));
        red = CreateSolidBrush(RGB(220, 30, 40));
        bluePen = CreatePen(PS_SOLID, 1, RGB(20, 40, 230));
    }
    ~Things() {
        for (HGDIOBJ object : {HGDIOBJ(pattern), HGDIOBJ(mono), HGDIOBJ(font), HGDIOBJ(green),
                               HGDIOBJ(mark), HGDIOBJ(red), HGDIOBJ(bluePen)}) {
            DeleteObject(object);
        }
    }
};

// Copies a bitmap into dc through a DC of its own, as the game copies its discs.
void CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy) {
    HDC source = CreateCompatibleDC(dc);
    SelectObject(source, bitmap);
    BitBlt(dc, x, y, width, height, source, sx, sy, SRCCOPY);
    DeleteDC(source);
}

struct Scene {
    const char* name;
    std::function<void(HDC, const Things&)> draw;
};

const Scene kScenes[] = {
    {"rectangles",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         RECT inverted{150, 90, 20, 10};  // corners in either order
         FillRect(dc, &inverted, t.mark);
         RECT offEdge{-20, 100, 40, 300};
         FillRect(dc, &offEdge, t.red);
         SetPixel(dc, 5, 5, RGB(1, 2, 3));
         SetPixel(dc, kWidth - 1, kHeight - 1, RGB(250, 251, 252));
         SelectObject(dc, t.red);
         PatBlt(dc, 60, 30, 30, 20, PATCOPY);
         PatBlt(dc, 70, 35, -10, 30, WHITENESS);
     }},
    {"ellipses with brush and pen",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         SelectObject(dc, t.mark);
         Ellipse(dc, 10, 10, 30, 30);
         Ellipse(dc, 40, 5, 101, 44);
         SelectObject(dc, t.bluePen);
         Ellipse(dc, 170, 90, 230, 150);  // off the right and bottom
         SelectObject(dc, GetStockObject(NULL_PEN));
         Ellipse(dc, -15, 60, 25, 100);
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         SelectObject(dc, GetStockObject(BLACK_PEN));
         Ellipse(dc, 100, 50, 160, 118);
         // What is selected afterwards changes nothing already drawn.
         SelectObject(dc, t.red);
         SelectObject(dc, t.bluePen);
     }},
    {"lines",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         for (int x = 25; x <= 175; x += 50) {
             MoveToEx(dc, x, 10, nullptr);
             LineTo(dc, x, 110);
         }
         MoveToEx(dc, 10, 60, nullptr);
         LineTo(dc, 190, 60);
         SelectObject(dc, t.bluePen);
         LineTo(dc, 20, 5);     // on from the current position, diagonal
         LineTo(dc, 250, 130);  // past the corner
         MoveToEx(dc, 150, -30, nullptr);
         LineTo(dc, -40, 90);
         MoveToEx(dc, 120, 100, nullptr);
         LineTo(dc, 60, 100);  // right to left
         SelectObject(dc, GetStockObject(BLACK_PEN));
     }},
    {"copies from bitmaps and DCs",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         CopyBitmap(dc, t.pattern, 5, 5, 40, 30, 0, 0);
         CopyBitmap(dc, t.pattern, 180, 100, 40, 30, 0, 0);  // clipped by the destination
         CopyBitmap(dc, t.pattern, 60, 10, 30, 30, 25, 10);  // clipped by the source
         CopyBitmap(dc, t.pattern, -10, 50, 40, 30, 0, 0);
         // From a DC whose own bitmap is still a list of calls.
         HDC other = CreateCompatibleDC(dc);
         HBITMAP recorded = CreateCompatibleBitmap(dc, 30, 20);
         SelectObject(other, recorded);
         RECT part{0, 0, 20, 20};
         FillRect(other, &part, t.red);
         SelectObject(other, t.mark);
         Ellipse(other, 5, 2, 28, 19);
         BitBlt(dc, 100, 60, 30, 20, other, 0, 0, SRCCOPY);
         DeleteDC(other);
         DeleteObject(recorded);
         // Monochrome to colour: white bits in the background colour, black in the text colour.
         SetBkColor(dc, RGB(250, 240, 10));
         SetTextColor(dc, RGB(90, 0, 120));
         CopyBitmap(dc, t.mono, 140, 10, 16, 8, 0, 0);
         SetBkColor(dc, RGB(255, 255, 255));
         SetTextColor(dc, RGB(0, 0, 0));
         // Within itself, overlapping.
         BitBlt(dc, 12, 12, 40, 30, dc, 5, 5, SRCCOPY);
     }},
    {"text transparent and opaque",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         SelectObject(dc, t.font);
         SetBkMode(dc, TRANSPARENT);
         SetTextColor(dc, RGB(255, 255, 255));
         RECT score{10, 5, 90, 40};
         DrawTextW(dc, L"42", 2, &score, DT_CENTER);
         SetTextColor(dc, RGB(0, 255, 0));
         RECT clipped{90, 5, 96, 40};  // narrower than its text
         DrawTextW(dc, L"W:", -1, &clipped, DT_CENTER);
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(200, 10, 10));
         SetTextColor(dc, RGB(0, 0, 0));
         RECT lines{20, 45, 190, 119};
         DrawTextW(dc, L"Line one\nand two", -1, &lines, DT_CENTER);
         RECT unclipped{150, 100, 160, 105};
         DrawTextW(dc, L"Qz", -1, &unclipped, DT_NOCLIP);
         // Later colours change nothing already drawn.
         SetTextColor(dc, RGB(1, 1, 1));
         SetBkColor(dc, RGB(2, 2, 2));
         SetBkMode(dc, TRANSPARENT);
     }},
    {"on the black a bitmap starts with",
     [](HDC dc, const Things& t) {
         SelectObject(dc, t.mark);
         Ellipse(dc, 30, 20, 90, 70);
         MoveToEx(dc, 0, 100, nullptr);
         LineTo(dc, 150, 110);
         SelectObject(dc, t.font);
         SetTextColor(dc, RGB(255, 255, 255));
         SetBkMode(dc, TRANSPARENT);
         RECT text{100, 10, 190, 60};
         DrawTextW(dc, L"8:0", -1, &text, DT_CENTER);
     }},
    {"the game's frame",
     [](HDC dc, const Things& t) {
         RECT all{0, 0, kWidth, kHeight};
         FillRect(dc, &all, t.green);
         SelectObject(dc, t.font);
         SetBkMode(dc, TRANSPARENT);
         HDC discs = CreateCompatibleDC(dc);
         SelectObject(discs, t.pattern);
         for (int i = 0; i < 6; ++i) {
             BitBlt(dc, 5 + 25 * (i % 4), 5 + 25 * (i / 4), 20, 20, discs, i, i, SRCCOPY);
         }
         DeleteDC(discs);
         SelectObject(dc, t.mark);
         Ellipse(dc, 60, 35, 70, 45);
         Ellipse(dc, 85, 35, 95, 45);
         for (int x = 5; x <= 105; x += 25) {
             MoveToEx(dc, x, 5, nullptr);
             LineTo(dc, x, 105);
         }
         for (int y = 5; y <= 105; y += 25) {
             MoveToEx(dc, 5, y, nullptr);
             LineTo(dc, 105, y);
         }
         SetTextColor(dc, RGB(0, 0, 0));
         RECT human{120, 5, 150, 40};
         DrawTextW(dc, L"12", 2, &human, DT_CENTER);
         SetTextColor(dc, RGB(0, 255, 0));
         RECT colon{150, 5, 156, 40};
         DrawTextW(dc, L":", 1, &colon, DT_CENTER);
         SetTextColor(dc, RGB(255, 255, 255));
         RECT computer{156, 5, 190, 40};
         DrawTextW(dc, L"7", 1, &computer, DT_CENTER);
     }},
};

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

using Pixels = std::vector<COLORREF>;

class RecordedDrawing : public PlainWindowTest {
  protected:
    void SetUp() override {
        PlainWindowTest::SetUp();
        things_ = std::make_unique<Things>();
    }
    void TearDown() override {
        things_.reset();
        PlainWindowTest::TearDown();
    }

    static Pixels Read(HDC dc, int width, int height) {
        Pixels pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels.push_back(GetPixel(dc, x, y));
            }
        }
        return pixels;
    }

    // The scene drawn into a fresh back buffer. Direct: its pixels are made
    // (by a read) before the first call, so every call draws at once.
    Pixels Drawn(const Scene& scene, bool direct) {
        HDC window = GetDC(hwnd_);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        SelectObject(dc, bitmap);
        if (direct) {
            EXPECT_COLOUR(GetPixel(dc, 0, 0), RGB(0, 0, 0));
        }
        scene.draw(dc, *things_);
        Pixels pixels = Read(dc, kWidth, kHeight);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd_, window);
        return pixels;
    }

    // A frame as the game makes one: a fresh back buffer drawn by `draw`,
    // then copied to the window at (x, y) from (sx, sy).
    void Present(const std::function<void(HDC)>& draw, int x = 0, int y = 0, int sx = 0,
                 int sy = 0) {
        HDC window = GetDC(hwnd_);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        SelectObject(dc, bitmap);
        draw(dc);
        BitBlt(window, x, y, kWidth, kHeight, dc, sx, sy, SRCCOPY);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd_, window);
    }

    // The window's pixels in the block [x, x + width) x [y, y + height).
    Pixels Shown(int x, int y, int width, int height) {
        const headless::Frame frame = headless::CurrentPixels(hwnd_);
        Pixels pixels;
        for (int row = y; row < y + height; ++row) {
            for (int column = x; column < x + width; ++column) {
                pixels.push_back(frame.Color(column, row));
            }
        }
        return pixels;
    }

    std::unique_ptr<Things> things_;
};

class RecordedScene : public RecordedDrawing, public testing::WithParamInterface<Scene> {};

// The first pixel (x, y) where two pictures of width w differ, for the message.
std::string FirstDifference(const Pixels& a, const Pixels& b, int width) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return "first at (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                   "): " + colour_check::Hex(a[i]) + " against " + colour_check::Hex(b[i]);
        }
    }
    return a.size() == b.size() ? "none" : "sizes differ";
}

TEST_P(RecordedScene, ReadBackEqualsTheSameCallsDrawnDirectly) {
    const Pixels direct = Drawn(GetParam(), true);
    const Pixels recorded = Drawn(GetParam(), false);
    EXPECT_TRUE(recorded == direct) << FirstDifference(recorded, direct, kWidth);
    // The scene drew something: not all one colour.
    EXPECT_NE(std::count(direct.begin(), direct.end(), direct.front()),
              static_cast<std::ptrdiff_t>(direct.size()));
}

TEST_P(RecordedScene, PresentedEqualsTheSameCallsDrawnDirectly) {
    const Pixels direct = Drawn(GetParam(), true);
    const auto draw = [&](HDC dc) { GetParam().draw(dc, *things_); };
    // At an offset, then clipped by the window's left edge and from inside the source.
    Present(draw, 10, 6);
    Pixels shown = Shown(10, 6, kWidth, kHeight);
    EXPECT_TRUE(shown == direct) << FirstDifference(shown, direct, kWidth);

    Present(draw, -7, 3, 4, 9);
    shown = Shown(0, 3, kWidth - 11, kHeight - 9);
    Pixels expected;
    for (int y = 9; y < kHeight; ++y) {
        for (int x = 11; x < kWidth; ++x) {
            expected.push_back(direct[static_cast<std::size_t>(y * kWidth + x)]);
        }
    }
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected, kWidth - 11);
    // Right of the copy the earlier present still shows, untouched by the second.
    EXPECT_COLOUR(Shown(kWidth - 11, 10, 1, 1).front(),
                  direct[static_cast<std::size_t>((10 - 6) * kWidth + (kWidth - 11 - 10))]);
}

INSTANTIATE_TEST_SUITE_P(Scenes, RecordedScene, testing::ValuesIn(kScenes),
                         [](const auto& test) { return CaseName(test.param.name); });

// Frames that differ in a few places, presented in turn on one window: each
// must show exactly its own picture, whichever tiles were repainted.
TEST_F(RecordedDrawing, EveryFrameOfASequenceShowsItsOwnPicture) {
    struct Frame {
        int disc;  // where the pattern goes, or -1
        int mark;  // which mark is drawn, or -1
        const wchar_t* score;
    };
    const Frame frames[] = {
        {0, 1, L"2:2"},   {0, 1, L"2:2"}, {1, 1, L"3:1"}, {1, 2, L"3:1"}, {-1, 2, L"0:0"},
        {-1, -1, L"0:0"}, {2, 0, L"10"},  {2, 0, L"10"},  {0, 3, L"1:1"}, {3, 3, L"1:1"},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        const Scene scene{"frame", [&](HDC dc, const Things& t) {
                              RECT all{0, 0, kWidth, kHeight};
                              FillRect(dc, &all, t.green);
                              if (f.disc >= 0) {
                                  CopyBitmap(dc, t.pattern, 30 * f.disc, 40 * (f.disc % 2), 40, 30,
                                             0, 0);
                              }
                              SelectObject(dc, t.mark);
                              if (f.mark >= 0) {
                                  Ellipse(dc, 100 + 20 * f.mark, 80, 115 + 20 * f.mark, 95);
                              }
                              MoveToEx(dc, 0, 70, nullptr);
                              LineTo(dc, kWidth, 70);
                              SelectObject(dc, t.font);
                              SetBkMode(dc, TRANSPARENT);
                              RECT score{120, 5, 190, 40};
                              DrawTextW(dc, f.score, -1, &score, DT_CENTER);
                          }};
        const Pixels direct = Drawn(scene, true);
        Present([&](HDC dc) { scene.draw(dc, *things_); });
        const Pixels shown = Shown(0, 0, kWidth, kHeight);
        EXPECT_TRUE(shown == direct)
            << "frame " << i << ": " << FirstDifference(shown, direct, kWidth);
    }
}

// A frame equal to the last one leaves the window as it is, so anything else
// that wrote the window in between must make the next frame paint again.
TEST_F(RecordedDrawing, AFrameAfterTheWindowWasTouchedPaintsAgain) {
    const Scene& scene = kScenes[6];
    const Pixels direct = Drawn(scene, true);
    const auto draw = [&](HDC dc) { scene.draw(dc, *things_); };
    const struct {
        const char* name;
        std::function<void()> touch;
    } touches[] = {
        {"FillRect on the window",
         [&] {
             HDC window = GetDC(hwnd_);
             RECT some{20, 20, 60, 50};
             FillRect(window, &some, things_->red);
             ReleaseDC(hwnd_, window);
         }},
        {"SetPixel on the window",
         [&] {
             HDC window = GetDC(hwnd_);
             SetPixel(window, 7, 7, RGB(9, 9, 9));
             ReleaseDC(hwnd_, window);
         }},
        {"a plain copy onto the window",
         [&] {
             HDC window = GetDC(hwnd_);
             HDC source = CreateCompatibleDC(window);
             SelectObject(source, things_->pattern);
             BitBlt(window, 30, 30, 40, 30, source, 0, 0, SRCCOPY);
             DeleteDC(source);
             ReleaseDC(hwnd_, window);
         }},
        {"a smaller window and back",
         [&] {
             headless::Resize(hwnd_, 100, 50);
             headless::Resize(hwnd_, 784, 441);
         }},
    };
    for (const auto& touch : touches) {
        SCOPED_TRACE(touch.name);
        Present(draw);
        touch.touch();
        Present(draw);
        const Pixels shown = Shown(0, 0, kWidth, kHeight);
        EXPECT_TRUE(shown == direct) << FirstDifference(shown, direct, kWidth);
    }
}

// Two frames with equal calls copy from a bitmap that changed in between: the
// second must show the new pixels. And a copy recorded before its source
// changed keeps the pixels the source had when it was made.
TEST_F(RecordedDrawing, ASourceThatChangesIsCopiedAsItWasAtTheCall) {
    HDC screen = GetDC(nullptr);
    HBITMAP source = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    const auto paintSource = [&](HBRUSH brush) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, source);
        RECT all{0, 0, 20, 20};
        FillRect(dc, &all, brush);
        EXPECT_NOT_COLOUR(GetPixel(dc, 0, 0), CLR_INVALID);  // made into pixels, as a resource is
        DeleteDC(dc);
    };
    const auto frame = [&](HDC dc) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, things_->green);
        CopyBitmap(dc, source, 10, 10, 20, 20, 0, 0);
    };
    paintSource(things_->red);
    Present(frame);
    EXPECT_COLOUR(Shown(15, 15, 1, 1).front(), RGB(220, 30, 40));
    paintSource(things_->mark);
    Present(frame);
    EXPECT_COLOUR(Shown(15, 15, 1, 1).front(), RGB(190, 239, 255));

    // Recorded, then the source changes, then the picture is made and shown.
    HDC window = GetDC(hwnd_);
    HDC back = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
    SelectObject(back, bitmap);
    frame(back);
    paintSource(things_->red);
    HDC check = CreateCompatibleDC(window);
    HBITMAP copy = CreateCompatibleBitmap(window, kWidth, kHeight);
    SelectObject(check, copy);
    BitBlt(check, 0, 0, kWidth, kHeight, back, 0, 0, SRCCOPY);
    EXPECT_COLOUR(GetPixel(check, 15, 15), RGB(190, 239, 255)) << "copied into another DC";
    BitBlt(window, 0, 0, kWidth, kHeight, back, 0, 0, SRCCOPY);
    EXPECT_COLOUR(GetPixel(window, 15, 15), RGB(190, 239, 255)) << "presented";
    DeleteDC(check);
    DeleteObject(copy);
    DeleteDC(back);
    DeleteObject(bitmap);
    ReleaseDC(hwnd_, window);
    DeleteObject(source);
}

// A read in the middle of a frame makes the pixels; the calls after it draw
// on them, and the frame still comes out whole.
TEST_F(RecordedDrawing, AReadInTheMiddleOfAFrameChangesNothing) {
    const Scene& scene = kScenes[6];
    const Pixels direct = Drawn(scene, true);
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "presented" : "read back");
        HDC window = GetDC(hwnd_);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        SelectObject(dc, bitmap);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, things_->green);
        SelectObject(dc, things_->mark);
        Ellipse(dc, 60, 35, 70, 45);
        EXPECT_COLOUR(GetPixel(dc, 65, 40), RGB(190, 239, 255));
        EXPECT_COLOUR(GetPixel(dc, 60, 35), RGB(0, 128, 0));
        scene.draw(dc, *things_);
        Pixels pixels;
        if (present) {
            BitBlt(window, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
            pixels = Shown(0, 0, kWidth, kHeight);
        } else {
            pixels = Read(dc, kWidth, kHeight);
        }
        EXPECT_TRUE(pixels == direct) << FirstDifference(pixels, direct, kWidth);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd_, window);
    }
}

// At a scale the window repaints only the tiles whose calls changed, yet each
// frame's device pixels must be those of the same frame painted whole on a
// fresh window; a line on a tile's last column reaches into the next tile.
TEST_F(RecordedDrawing, AtAScaleEveryFrameShowsWhatAFreshWindowShows) {
    auto frame = [&](HDC dc, int i) {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, things_->green);
        SelectObject(dc, i % 2 == 0 ? things_->bluePen : GetStockObject(BLACK_PEN));
        MoveToEx(dc, 63, 0, nullptr);  // the last column of the second tile
        LineTo(dc, 63, kHeight);
        MoveToEx(dc, 0, 31, nullptr);  // the last row of the first tile row
        LineTo(dc, i < 2 ? kWidth : 64, 31);
        CopyBitmap(dc, things_->pattern, 70 + 10 * i, 40, 40, 30, 0, 0);
        SelectObject(dc, things_->mark);
        Ellipse(dc, 130, 70 + i, 150, 90 + i);
        SelectObject(dc, things_->font);
        SetBkMode(dc, TRANSPARENT);
        RECT score{120, 5, 190, 40};
        DrawTextW(dc, i % 2 == 0 ? L"2:2" : L"3:1", -1, &score, DT_CENTER);
    };
    auto make = [] {
        return CreateWindowExW(0, kClass, L"Scaled",
                               WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, 800,
                               480, nullptr, nullptr, headless::Instance(), nullptr);
    };
    auto present = [&](HWND hwnd, int i) {
        HDC window = GetDC(hwnd);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        SelectObject(dc, bitmap);
        frame(dc, i);
        BitBlt(window, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd, window);
    };
    for (double scale : {1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        headless::SetScale(scale);
        HWND kept = make();
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(headless::WindowScale(kept), scale);
        for (int i = 0; i < 4; ++i) {
            present(kept, i);
            HWND fresh = make();
            present(fresh, i);
            const headless::Frame a = headless::DevicePixels(kept);
            const headless::Frame b = headless::DevicePixels(fresh);
            DestroyWindow(fresh);
            ASSERT_EQ(a.width, b.width);
            std::size_t differing = 0, first = 0;
            for (std::size_t p = 0; p < a.pixels.size(); ++p) {
                if (a.pixels[p] != b.pixels[p] && differing++ == 0) {
                    first = p;
                }
            }
            EXPECT_EQ(differing, 0u) << "frame " << i << ", first at (" << first % a.width << ", "
                                     << first / a.width << ")";
        }
        DestroyWindow(kept);
    }
    headless::SetScale(1.0);
}

// A window given a new scale while nothing draws on it (its program waits in a
// box's loop) keeps its picture: painted again from the calls it shows, as a
// fresh window at the new scale shows them, and presented when it next paints,
// with nothing erased. A window showing no picture of its own whole is erased
// for its program to draw again.
TEST_F(RecordedDrawing, ARescaledWindowKeepsThePictureItShows) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    auto frame = [&](HDC dc) {
        FillRect(dc, &client, things_->green);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 25, 25, nullptr);
        LineTo(dc, 425, 25);
        CopyBitmap(dc, things_->pattern, 70, 40, 40, 30, 0, 0);
        SelectObject(dc, things_->mark);
        Ellipse(dc, 130, 70, 150, 90);
        SelectObject(dc, things_->font);
        SetBkMode(dc, TRANSPARENT);
        RECT score{500, 5, 600, 40};
        DrawTextW(dc, L"2:2", -1, &score, DT_CENTER);
    };
    auto present = [&](HWND hwnd, int width, int height) {
        HDC window = GetDC(hwnd);
        HDC dc = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
        SelectObject(dc, bitmap);
        frame(dc);
        BitBlt(window, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        DeleteDC(dc);
        DeleteObject(bitmap);
        ReleaseDC(hwnd, window);
    };
    auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    };
    const std::pair<double, double> changes[] = {{1.0, 2.0}, {2.0, 1.5}, {1.5, 3.0}, {3.0, 1.0}};
    for (const auto& [from, to] : changes) {
        SCOPED_TRACE("scale " + std::to_string(from) + " to " + std::to_string(to));
        headless::Rescale(hwnd_, from);
        present(hwnd_, client.right, client.bottom);
        const int presents = headless::PresentCount();
        headless::Rescale(hwnd_, to);
        pump();
        EXPECT_EQ(headless::PresentCount(), presents + 1);
        headless::SetScale(to);
        HWND fresh =
            CreateWindowExW(0, kClass, L"Fresh", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 800,
                            480, nullptr, nullptr, headless::Instance(), nullptr);
        present(fresh, client.right, client.bottom);
        const headless::Frame kept = headless::DevicePixels(hwnd_);
        const headless::Frame want = headless::DevicePixels(fresh);
        DestroyWindow(fresh);
        headless::SetScale(1.0);
        ASSERT_EQ(kept.width, want.width);
        ASSERT_EQ(kept.height, want.height);
        EXPECT_TRUE(kept.pixels == want.pixels);
    }
    // Only part of the window from the picture: the rest would be stale, so
    // the whole window is erased to its class background instead.
    headless::Rescale(hwnd_, 1.0);
    present(hwnd_, 100, 100);
    headless::Rescale(hwnd_, 2.0);
    pump();
    EXPECT_COLOUR(headless::DevicePixels(hwnd_).Color(20, 20), RGB(128, 128, 128));
}

}  // namespace
