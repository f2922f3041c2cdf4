// The frame clock: a frame at most every 100 ms, measured from the clock
// reading that started the previous one, and only in a loop turn that found
// no message.
#include <vector>

#include "game_fixture.h"

namespace game_test {
namespace {

using FrameLoopTest = GameTest;

std::vector<DWORD> FrameTimes(const std::vector<headless::Frame>& frames) {
    std::vector<DWORD> times;
    for (const auto& frame : frames) {
        times.push_back(frame.time);
    }
    return times;
}

TEST_F(FrameLoopTest, FramesComeEveryTenthOfASecondFromTheLoopsStart) {
    RunGame(1050);
    EXPECT_EQ(FrameTimes(Frames()),
              (std::vector<DWORD>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
}

TEST_F(FrameLoopTest, TimeSpentInAFrameIsNotAddedToTheInterval) {
    // The frame of 100 is shown, then holds a result box open until 350; the
    // next frame is already due then, and the rhythm continues from it.
    headless::SetMessageBoxAnswerer([](const headless::MessageBoxRecord&) {
        return headless::MessageBoxAnswer{250, headless::Dismissal::Ok};
    });
    PositionAt(50,
               "........"
               "..HH...."
               "........"
               "........"
               "........"
               "........"
               "........"
               "........");
    RunGame(580);
    EXPECT_EQ(FrameTimes(Frames()), (std::vector<DWORD>{100, 350, 450, 550}));
}

TEST_F(FrameLoopTest, FramesKeepTheirRateAcrossTheClocksWrap) {
    const DWORD start = 0xFFFFFF60u;  // the 32-bit tick count wraps 160 ms in
    headless::SetTime(start);
    RunGame(start + 1050);
    std::vector<DWORD> expected;
    for (DWORD k = 1; k <= 10; ++k) {
        expected.push_back(start + 100 * k);
    }
    EXPECT_EQ(FrameTimes(Frames()), expected);
}

TEST_F(FrameLoopTest, TurnsThatDispatchAMessageDrawNoFrame) {
    // When the first frame falls due, a burst of messages arrives; the frame
    // waits for the turn that finds the queue empty, so it already shows the
    // move that came last in the burst.
    At(100, [] {
        const HWND hwnd = headless::MainWindow();
        for (int i = 0; i < 5; ++i) {
            headless::KeyDown(hwnd, 'A');
        }
        headless::Click(hwnd, SquareCentreX(4), SquareCentreY(2));
    });
    RunGame(150);

    ASSERT_FALSE(Frames().empty());
    EXPECT_EQ(Frames()[0].time, 100u);
    EXPECT_EQ(RowsText(Frames()[0]), RowsText("........"
                                              "........"
                                              "....H..."
                                              "...HH..."
                                              "...CH..."
                                              "........"
                                              "........"
                                              "........"));
}

TEST_F(FrameLoopTest, QuitEndsTheLoopWithoutAFurtherFrame) {
    RunGame(300);  // closed just as the frame of 300 falls due
    EXPECT_EQ(FrameTimes(Frames()), (std::vector<DWORD>{100, 200}));
    EXPECT_FALSE(headless::IsWindowAlive(Window()));
}

}  // namespace
}  // namespace game_test
