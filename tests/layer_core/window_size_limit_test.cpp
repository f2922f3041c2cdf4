// A window grows no larger than the screen plus its frame, whoever asks:
// the program when it creates the window, or the user dragging the border.
#include "layer_fixture.h"
#include "colour_check.h"

namespace layer_test {
namespace {

// Outer size minus these two values is the client size: 800 x 480 outside leaves 784 x 441 inside.
constexpr int kFrameWidth = 16;   // two 8-pixel sizing borders
constexpr int kFrameHeight = 39;  // 31 on top (border and caption), 8 below

// A client rectangle starts at 0,0, so its right and bottom are the width and height.
SIZE ClientSize(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return SIZE{client.right, client.bottom};
}

// Width and height are limited independently, and a size at or below the limit must come back
// unchanged.
TEST_F(LayerTest, CreationAsksForNoMoreThanTheScreenAndItsFrame) {
    struct Case {
        int width, height;  // outer size asked for
        int outerWidth, outerHeight;
    };
    // At this outer size the client area is exactly as large as the screen. One pixel more in the
    // table is cut back to it; 32767 x 480 loses only width, and 0x7FFFFFFF is the largest int,
    // where adding to the size would overflow.
    const int maxWidth = hl::kScreenWidth + kFrameWidth;
    const int maxHeight = hl::kScreenHeight + kFrameHeight;
    const Case cases[] = {
        {800, 480, 800, 480},
        {maxWidth, maxHeight, maxWidth, maxHeight},
        {maxWidth + 1, maxHeight + 1, maxWidth, maxHeight},
        {32767, 480, maxWidth, 480},
        {800, 0x7FFFFFFF, 800, maxHeight},
    };
    for (const Case& c : cases) {
        HWND hwnd = CreateWindowExW(0, L"LayerTest", L"", kGameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                    c.width, c.height, nullptr, nullptr, hl::Instance(), nullptr);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(hl::OuterSize(hwnd).cx, c.outerWidth) << c.width << " x " << c.height;
        EXPECT_EQ(hl::OuterSize(hwnd).cy, c.outerHeight) << c.width << " x " << c.height;
        EXPECT_EQ(ClientSize(hwnd).cx, c.outerWidth - kFrameWidth);
        EXPECT_EQ(ClientSize(hwnd).cy, c.outerHeight - kFrameHeight);
        DestroyWindow(hwnd);
    }
}

// Here the sizes are client sizes, so the limit is the screen itself and the frame is added only
// for the outer size.
TEST_F(LayerTest, ResizingStopsAtTheScreen) {
    HWND hwnd = ShownWindow();
    struct Case {
        int width, height;  // client size the window system reports
        int keptWidth, keptHeight;
    };
    // The last row tries both ends at once: -5 becomes 0, and 70000, which does not fit the 16-bit
    // word of WM_SIZE, becomes the screen height.
    const Case cases[] = {
        {32767, 32767, hl::kScreenWidth, hl::kScreenHeight},
        {1, 1, 1, 1},
        {hl::kScreenWidth, 500, hl::kScreenWidth, 500},
        {hl::kScreenWidth + 1, hl::kScreenHeight + 1, hl::kScreenWidth, hl::kScreenHeight},
        {-5, 70000, 0, hl::kScreenHeight},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the WM_SIZE found below belongs to this resize.
        Log().clear();
        hl::Resize(hwnd, c.width, c.height);
        EXPECT_EQ(ClientSize(hwnd).cx, c.keptWidth) << c.width << " x " << c.height;
        EXPECT_EQ(ClientSize(hwnd).cy, c.keptHeight) << c.width << " x " << c.height;
        EXPECT_EQ(hl::OuterSize(hwnd).cx, c.keptWidth + kFrameWidth);
        EXPECT_EQ(hl::OuterSize(hwnd).cy, c.keptHeight + kFrameHeight);
        // The program is told the size it got, not the one asked for.
        for (const Logged& entry : Log()) {
            if (entry.message == WM_SIZE) {
                EXPECT_EQ(LOWORD(entry.lParam), c.keptWidth);
                EXPECT_EQ(HIWORD(entry.lParam), c.keptHeight);
            }
        }
        // The pixel store must follow the kept size, down to no pixels at all when the width is 0.
        const hl::Frame pixels = hl::CurrentPixels(hwnd);
        EXPECT_EQ(pixels.pixels.size(),
                  static_cast<std::size_t>(c.keptWidth) * static_cast<std::size_t>(c.keptHeight));
    }
}

TEST_F(LayerTest, APictureDrawnLargeIsPresentedSmallAfterAShrink) {
    HWND hwnd = ShownWindow();
    hl::Resize(hwnd, 32767, 32767);
    // Lets the window handle what the large size queued before it shrinks.
    Drain();
    hl::Resize(hwnd, 40, 30);
    // Drawn without going back to the message loop: the frame presented for this DC must already
    // have the small size, not the earlier large one.
    HDC hdc = GetDC(hwnd);
    RECT all{0, 0, 40, 30};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(hdc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, hdc);
    const hl::Frame& frame = hl::LastFrame();
    ASSERT_EQ(frame.width, 40);
    ASSERT_EQ(frame.height, 30);
    EXPECT_EQ(frame.pixels.size(), 40u * 30u);
    // The last pixel of a 40 x 30 frame; it has the brush colour only if the fill reached the far
    // corner.
    EXPECT_COLOUR(frame.Color(39, 29), RGB(1, 2, 3));
}

}  // namespace
}  // namespace layer_test
