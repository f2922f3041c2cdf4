// A scaled window shows only its device pixels; its client pixels are made
// when something first reads them (BitBlt from the window DC, GetPixel), by
// painting again at 1x what was drawn. What is read must be exactly what a
// window at scale 1 holds after the same drawing, and nothing may make the
// client pixels while nothing reads them.
#include "plain_window.h"

#include <windows.h>
#include <win32_layer/headless.h>

#include "core/window_pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace hl = w32layer::headless;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// What a case draws on the window after its first paint.
struct Case {
    const char* name;
    std::function<void(HWND)> draw;
    bool kept;  // the client pixels are still unmade when the drawing is done
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Direct calls on the window DC: fill, ellipse, lines, a pixel and text.
void DrawDirect(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    RECT box{12, 9, 70, 41};
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 90));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(10, 220, 30));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, 40, 30, 111, 77);
    MoveToEx(dc, 3, 100, nullptr);
    LineTo(dc, 150, 61);
    LineTo(dc, 150, 110);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetPixel(dc, 5, 5, RGB(1, 2, 3));
    SetBkColor(dc, RGB(250, 250, 0));
    SetBkMode(dc, OPAQUE);
    RECT line{20, 80, 120, 100};
    DrawTextW(dc, L"Neko 8", -1, &line, DT_CENTER | DT_SINGLELINE);
    ReleaseDC(hwnd, dc);
}

// A picture recorded in a back buffer and shown at (x, y), then changed in
// one corner and shown again, as a game's frames are.
void ShowPicture(HWND hwnd, int x, int y, int width, int height) {
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int frame = 0; frame < 2; ++frame) {
        RECT all{0, 0, width, height};
        HBRUSH ground = CreateSolidBrush(RGB(0, 128, 0));
        FillRect(memory, &all, ground);
        DeleteObject(ground);
        RECT corner{frame * 20, 4, frame * 20 + 15, 19};
        HBRUSH mark = CreateSolidBrush(RGB(30, 60, 250));
        FillRect(memory, &corner, mark);
        DeleteObject(mark);
        Ellipse(memory, 10, 10, width - 10, height - 10);
        BitBlt(window, x, y, width, height, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
}

const Case kCases[] = {
    {"OnlyTheFirstPaint", [](HWND) {}, true},
    {"DirectCalls", DrawDirect, true},
    {"APictureOverPartOfTheWindowThenDirectCalls",
     [](HWND hwnd) {
         ShowPicture(hwnd, 30, 20, 90, 70);
         DrawDirect(hwnd);
     },
     true},
    {"DirectCallsThenAPictureOverPart",
     [](HWND hwnd) {
         DrawDirect(hwnd);
         ShowPicture(hwnd, 50, 40, 100, 70);
     },
     true},
    {"APictureOverTheWholeWindow",
     [](HWND hwnd) {
         DrawDirect(hwnd);
         ShowPicture(hwnd, 0, 0, kWidth, kHeight);
     },
     true},
    // Shrunk, what lay outside is gone; grown again, that part is black
    // until the window paints, which it has not yet.
    {"ShrunkAndGrownBeforeItPaintsAgain",
     [](HWND hwnd) {
         DrawDirect(hwnd);
         ShowPicture(hwnd, 30, 20, 90, 70);
         hl::Resize(hwnd, 70, 50);
         hl::Resize(hwnd, kWidth, kHeight);
     },
     true},
    // Past the bound of kept calls the pixels are made and drawn on directly.
    {"ManyCalls",
     [](HWND hwnd) {
         HDC dc = GetDC(hwnd);
         for (int i = 0; i < 1000; ++i) {
             SetPixel(dc, i % kWidth, (i * 7) % kHeight, RGB(i % 256, 255 - i % 256, 77));
         }
         ReleaseDC(hwnd, dc);
         DrawDirect(hwnd);
     },
     false},
};

class KeptClientPixels : public testing::TestWithParam<Case> {
  protected:
    static constexpr const wchar_t* kClass = L"KeptClientPixels";

    // A window at `scale` with a gray background, drawn on by the case.
    HWND Open(double scale) {
        hl::Reset();
        hl::SetScale(scale);
        HWND hwnd = OpenPlainWindow(kClass, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                    WS_POPUP, kWidth, kHeight);
        EXPECT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        GetParam().draw(hwnd);
        return hwnd;
    }
    void Close(HWND hwnd) {
        DestroyWindow(hwnd);
        UnregisterClassW(kClass, hl::Instance());
    }

    // The client pixels as BitBlt from the window DC copies them.
    static std::vector<COLORREF> Copied(HWND hwnd) {
        HDC window = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
        std::vector<COLORREF> out;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                out.push_back(GetPixel(memory, x, y));
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(hwnd, window);
        return out;
    }
    // The same, pixel by pixel with GetPixel on the window DC.
    static std::vector<COLORREF> Got(HWND hwnd) {
        HDC window = GetDC(hwnd);
        std::vector<COLORREF> out;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                out.push_back(GetPixel(window, x, y));
            }
        }
        ReleaseDC(hwnd, window);
        return out;
    }
    static bool Unmade(HWND hwnd) {
        const w32layer::PixelBuffer* pixels = w32layer::WindowPixels(hwnd);
        return pixels != nullptr && pixels->data == nullptr && pixels->pixels.empty() &&
               pixels->kept != nullptr;
    }
    // Where two readings first differ, or "" when they agree.
    static std::string FirstDifference(const std::vector<COLORREF>& a,
                                       const std::vector<COLORREF>& b) {
        if (a.size() != b.size()) {
            return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                return "at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                       ")";
            }
        }
        return "";
    }
};

TEST_P(KeptClientPixels, ReadBackEqualsWhatAWindowAtScaleOneHolds) {
    HWND plain = Open(1.0);
    const std::vector<COLORREF> expected = Copied(plain);
    EXPECT_EQ(FirstDifference(expected, Got(plain)), "");
    Close(plain);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWidth * kHeight));

    for (double scale : {1.5, 2.0, 3.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        for (bool copyFirst : {true, false}) {
            HWND hwnd = Open(scale);
            EXPECT_EQ(Unmade(hwnd), GetParam().kept);
            // The device pixels show it all the same.
            const hl::Frame device = hl::DevicePixels(hwnd);
            EXPECT_EQ(device.width, static_cast<int>(kWidth * scale));
            EXPECT_EQ(Unmade(hwnd), GetParam().kept);
            const std::vector<COLORREF> first = copyFirst ? Copied(hwnd) : Got(hwnd);
            EXPECT_FALSE(Unmade(hwnd));
            EXPECT_EQ(FirstDifference(expected, first), "") << (copyFirst ? "BitBlt" : "GetPixel");
            EXPECT_EQ(FirstDifference(expected, copyFirst ? Got(hwnd) : Copied(hwnd)), "");
            Close(hwnd);
        }
    }
}

// Drawn after the first read, the pixels are drawn on directly and stay right.
TEST_P(KeptClientPixels, DrawingAfterAReadStaysExact) {
    auto drawAgain = [](HWND hwnd) {
        DrawDirect(hwnd);
        ShowPicture(hwnd, 5, 60, 80, 50);
    };
    HWND plain = Open(1.0);
    drawAgain(plain);
    const std::vector<COLORREF> expected = Got(plain);
    Close(plain);
    HWND hwnd = Open(2.0);
    Got(hwnd);
    drawAgain(hwnd);
    EXPECT_FALSE(Unmade(hwnd));
    EXPECT_EQ(FirstDifference(expected, Got(hwnd)), "");
    Close(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptClientPixels, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

// A whole scaled session of frames and presents, read by nothing: the client
// pixels are never made, while every frame still reaches the device pixels.
TEST(KeptClientPixelsAtRest, FramesAndPresentsMakeNone) {
    hl::Reset();
    hl::SetScale(2.0);
    HWND hwnd = OpenPlainWindow(L"KeptAtRest", static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                WS_POPUP, kWidth, kHeight);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    const int before = hl::PresentCount();
    for (int frame = 0; frame < 50; ++frame) {
        ShowPicture(hwnd, 0, 0, kWidth, kHeight);
        DrawDirect(hwnd);
    }
    EXPECT_GT(hl::PresentCount(), before);
    const w32layer::PixelBuffer* pixels = w32layer::WindowPixels(hwnd);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->data, nullptr);
    EXPECT_TRUE(pixels->pixels.empty());
    ASSERT_NE(pixels->kept, nullptr);
    // The last picture covers the window: what came before it is not kept.
    const hl::Frame device = hl::DevicePixels(hwnd);
    ASSERT_EQ(device.width, 2 * kWidth);
    EXPECT_EQ(device.Color(2 * 13, 2 * 10), RGB(200, 40, 90));
    // The record of the last present reads them once asked.
    const hl::Frame& last = hl::LastFrame();
    ASSERT_EQ(last.pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    EXPECT_EQ(last.Color(13, 10), RGB(200, 40, 90));
    DestroyWindow(hwnd);
    UnregisterClassW(L"KeptAtRest", hl::Instance());
}

}  // namespace
