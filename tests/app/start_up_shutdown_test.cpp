// The window the game opens, what it leaves behind when it ends, and the
// start that cannot make a window.
#include <win32_layer/gdi_stats.h>

#include "app/layout.h"
#include "game_fixture.h"
#include "colour_check.h"

namespace game_test {
namespace {

using StartUpShutdownTest = GameTest;

constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kGreen = layout::kBackgroundColor;

TEST_F(StartUpShutdownTest, OpensTheNamedWindowAndEndsWithExitCodeZeroWhenClosed) {
    std::wstring title;
    SIZE outer{};
    bool alive = false;
    At(10, [&] {
        title = headless::WindowTitle(headless::MainWindow());
        outer = headless::OuterSize(headless::MainWindow());
        alive = headless::IsWindowAlive(headless::MainWindow());
    });
    EXPECT_EQ(RunGame(500), 0);

    EXPECT_TRUE(alive);
    EXPECT_EQ(title, L"Nekoflip");
    // The window's outer size, which app/game_window.cpp holds and no layout
    // constant names: held here on purpose.
    EXPECT_EQ(outer.cx, 800);
    EXPECT_EQ(outer.cy, 480);
    EXPECT_FALSE(headless::IsWindowAlive(Window()));

    // The class went with the game: it can be registered again under the same instance.
    WNDCLASSEXW again{};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = DefWindowProcW;
    again.hInstance = headless::Instance();
    again.lpszClassName = L"Nekoflip";
    EXPECT_NE(RegisterClassExW(&again), 0);
    UnregisterClassW(L"Nekoflip", headless::Instance());
}

TEST_F(StartUpShutdownTest, ClassBackgroundShowsUntilTheFirstFrameAndBeyondTheBackBuffer) {
    headless::Frame beforeFirstFrame;
    headless::Frame afterResize;
    At(50, [&] { beforeFirstFrame = headless::CurrentPixels(headless::MainWindow()); });
    // A client area larger than the back buffer each way.
    constexpr int kWidth = layout::kBackBufferWidth + 100;
    constexpr int kHeight = layout::kBackBufferHeight + 120;
    At(250, [] { headless::Resize(headless::MainWindow(), kWidth, kHeight); });
    At(450, [&] { afterResize = headless::CurrentPixels(headless::MainWindow()); });
    RunGame(500);

    ASSERT_GT(beforeFirstFrame.width, 0);
    EXPECT_COLOUR(beforeFirstFrame.Color(5, 5), kGray);
    EXPECT_COLOUR(beforeFirstFrame.Color(300, 300), kGray);
    EXPECT_COLOUR(beforeFirstFrame.Color(beforeFirstFrame.width - 1, beforeFirstFrame.height - 1),
                  kGray);

    ASSERT_EQ(afterResize.width, kWidth);
    ASSERT_EQ(afterResize.height, kHeight);
    EXPECT_COLOUR(afterResize.Color(layout::kBackBufferWidth - 100, 300), kGreen);
    EXPECT_COLOUR(afterResize.Color(layout::kBackBufferWidth + 50, 100), kGray);
    EXPECT_COLOUR(afterResize.Color(100, layout::kBackBufferHeight + 70), kGray);
}

w32layer::GdiObjectCounts Plus(w32layer::GdiObjectCounts base, int brushes, int fonts,
                               int resourceBitmaps) {
    base.brushes += brushes;
    base.fonts += fonts;
    base.resourceBitmaps += resourceBitmaps;
    return base;
}

TEST_F(StartUpShutdownTest, ThousandsOfFramesLeaveNoDrawingObjectBehind) {
    const w32layer::GdiObjectCounts before = w32layer::LiveGdiObjects();
    // Moves, replies, a new game, a pass notice and a result on the way.
    ClickSquareAt(150, 2, 4);
    KeyAt(1000, VK_ESCAPE);
    PositionAt(2000,
               "........"
               "........"
               "........"
               "CH......"
               "...H...."
               "........"
               "........"
               "........");
    PositionAt(3000,
               "........"
               "..HH...."
               "........"
               "........"
               "........"
               "........"
               "........"
               "........");
    std::vector<w32layer::GdiObjectCounts> during;
    for (DWORD time : {550u, 2150u, 3150u, 150050u, 250050u}) {
        At(time, [&during] { during.push_back(w32layer::LiveGdiObjects()); });
    }
    EXPECT_EQ(RunGame(250100), 0);

    EXPECT_GE(Frames().size(), 2500u);
    // While running: the game's font and two brushes, and the two disc
    // pictures; nothing of any frame.
    ASSERT_EQ(during.size(), 5u);
    for (const auto& counts : during) {
        EXPECT_EQ(counts, Plus(before, 2, 1, 2));
    }
    // After the end only the disc pictures, which live to the end of the process.
    EXPECT_EQ(w32layer::LiveGdiObjects(), Plus(before, 0, 0, 2));
    EXPECT_EQ(headless::MessageBoxes().size(), 2u);
}

TEST_F(StartUpShutdownTest, GivesUpWithAMessageWhenItsClassCannotBeRegistered) {
    // Another module holds the class name, so the game cannot register its own.
    WNDCLASSEXW other{};
    other.cbSize = sizeof(other);
    other.lpfnWndProc = DefWindowProcW;
    other.hInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7000});
    other.lpszClassName = L"Nekoflip";
    ASSERT_NE(RegisterClassExW(&other), 0);

    const int result = RunGame(500);
    UnregisterClassW(L"Nekoflip", other.hInstance);

    EXPECT_NE(result, 0);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(Frames().empty());
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, L"Nekoflip");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(boxes[0].text.empty());
}

}  // namespace
}  // namespace game_test
