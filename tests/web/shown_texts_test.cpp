// The text lines a window shows, read from the recorded picture it was given:
// the page hands them to screen readers, so a line that does not show must not
// be read out, and one that shows must be read with its place in the window.
#include <windows.h>
#include <win32_layer/headless.h>

#include "gdi/shown_texts.h"
#include "core/window_pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace headless = w32layer::headless;
using w32layer::gdi::ShownText;

constexpr wchar_t kClass[] = L"ShownTextsWindow";
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 200;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ShownTextsTest : public testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Procedure;
        wc.hInstance = headless::Instance();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
        hwnd_ = CreateWindowExW(0, kClass, L"Texts", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                CW_USEDEFAULT, CW_USEDEFAULT, 800, 480, nullptr, nullptr,
                                headless::Instance(), nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
        font_ = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
        green_ = CreateSolidBrush(RGB(0, 128, 0));
    }
    void TearDown() override {
        DeleteObject(font_);
        DeleteObject(green_);
        DestroyWindow(hwnd_);
        UnregisterClassW(kClass, headless::Instance());
    }

    // A frame as the game draws one: a picture recorded in a memory DC, then
    // copied to the window with one BitBlt.
    void ShowFrame(const std::function<void(HDC)>& draw, int x = 0, int y = 0, int sourceX = 0,
                   int sourceY = 0, int width = kPictureWidth, int height = kPictureHeight) {
        HDC window = GetDC(hwnd_);
        HDC picture = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kPictureWidth, kPictureHeight);
        HGDIOBJ oldBitmap = SelectObject(picture, bitmap);
        HGDIOBJ oldFont = SelectObject(picture, font_);
        RECT all{0, 0, kPictureWidth, kPictureHeight};
        FillRect(picture, &all, green_);
        SetBkMode(picture, TRANSPARENT);
        draw(picture);
        BitBlt(window, x, y, width, height, picture, sourceX, sourceY, SRCCOPY);
        SelectObject(picture, oldFont);
        SelectObject(picture, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(picture);
        ReleaseDC(hwnd_, window);
    }

    std::vector<ShownText> Shown() const {
        const w32layer::PixelBuffer* pixels = w32layer::WindowClientPixels(hwnd_);
        return pixels != nullptr ? w32layer::gdi::ShownTexts(*pixels) : std::vector<ShownText>{};
    }

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH green_ = nullptr;
};

void Text(HDC dc, const wchar_t* text, RECT rect, UINT format = DT_LEFT) {
    DrawTextW(dc, text, -1, &rect, format);
}

std::vector<std::u32string> Words(const std::vector<ShownText>& texts) {
    std::vector<std::u32string> words;
    for (const ShownText& text : texts) {
        words.emplace_back(text.text, text.length);
    }
    return words;
}

TEST_F(ShownTextsTest, AScoreOfThreeCentredTextsIsReadInDrawingOrderWithinItsRects) {
    const RECT human{290, 25, 345, 75}, colon{345, 25, 355, 75}, computer{355, 25, 410, 75};
    ShowFrame([&](HDC dc) {
        Text(dc, L"12", human, DT_CENTER);
        Text(dc, L":", colon, DT_CENTER);
        Text(dc, L"52", computer, DT_CENTER);
    });
    const std::vector<ShownText> texts = Shown();
    ASSERT_EQ(Words(texts), (std::vector<std::u32string>{U"12", U":", U"52"}));
    const RECT rects[] = {human, colon, computer};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Centred: the pen starts inside the rectangle, right of its left edge.
        EXPECT_GE(texts[i].left, rects[i].left) << i;
        EXPECT_LT(texts[i].left, rects[i].right) << i;
        EXPECT_EQ(texts[i].top, rects[i].top) << i;
    }
    EXPECT_GT(texts[0].left, human.left) << "a centred line starts past its rectangle's edge";
}

TEST_F(ShownTextsTest, OnlyTheLinesThatShowAreRead) {
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        std::vector<std::u32string> want;
    };
    const Case cases[] = {
        {"each line of a DrawTextW call of several lines",
         [](HDC dc) {
             Text(dc, L"first\nsecond", RECT{10, 10, 200, 100});
         },
         {U"first", U"second"}},
        {"an empty text draws no line",
         [](HDC dc) {
             Text(dc, L"", RECT{10, 10, 200, 100});
         },
         {}},
        {"a line clipped away by its own rectangle",
         [](HDC dc) {
             Text(dc, L"gone", RECT{10, 10, 10, 40});
         },
         {}},
    };
    for (const Case& c : cases) {
        ShowFrame(c.draw);
        EXPECT_EQ(Words(Shown()), c.want) << c.name;
    }
}

TEST_F(ShownTextsTest, TheWindowsPlaceOfALineFollowsTheCopy) {
    const auto draw = [](HDC dc) {
        Text(dc, L"left", RECT{20, 30, 150, 60});
        Text(dc, L"right", RECT{250, 30, 390, 60});
    };
    // Copied 100 pixels right and 50 down: the same lines, moved.
    ShowFrame(draw, 100, 50);
    std::vector<ShownText> moved = Shown();
    ASSERT_EQ(Words(moved), (std::vector<std::u32string>{U"left", U"right"}));
    EXPECT_EQ(moved[0].left, 120);
    EXPECT_EQ(moved[0].top, 80);
    EXPECT_EQ(moved[1].left, 350);
    // Only the picture's right half copied, to the window's left edge: the
    // left line is not in the window at all.
    ShowFrame(draw, 0, 0, 200, 0, 200, kPictureHeight);
    std::vector<ShownText> half = Shown();
    ASSERT_EQ(Words(half), (std::vector<std::u32string>{U"right"}));
    EXPECT_EQ(half[0].left, 50);
    EXPECT_EQ(half[0].top, 30);
}

TEST_F(ShownTextsTest, PixelsThatAreNoRecordedPictureReadAsNoText) {
    // Drawn straight on the window: nothing recorded to read.
    HDC window = GetDC(hwnd_);
    SelectObject(window, font_);
    Text(window, L"direct", RECT{10, 10, 200, 40});
    ReleaseDC(hwnd_, window);
    EXPECT_TRUE(Shown().empty());
    // A frame, then a fill straight on the window over it: the frame's texts
    // may no longer be what shows.
    ShowFrame([](HDC dc) { Text(dc, L"frame", RECT{10, 10, 200, 40}); });
    ASSERT_EQ(Words(Shown()), std::vector<std::u32string>{U"frame"});
    window = GetDC(hwnd_);
    RECT all{0, 0, 800, 480};
    FillRect(window, &all, green_);
    ReleaseDC(hwnd_, window);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
