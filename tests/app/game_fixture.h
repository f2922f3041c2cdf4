// Runs the real game on the headless backend: a script of actions at fake
// times, the game's WinMain, and read-back of boards, boxes and frames.
#pragma once

#include <windows.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_window.h"
#include "app/layout.h"
#include "board_text.h"
#include "frame_reader.h"

namespace game_test {

namespace headless = w32layer::headless;

// The game's timeline, from its own constants: the frame loop draws at
// kFrame, 2 kFrame, ... and the computer answers kReply after the human's
// move. Only the tests of those two figures write their values out.
inline constexpr DWORD kFrame = layout::kFrameInterval;
inline constexpr DWORD kReply = layout::kReplyDelay;
// Frame k's time.
constexpr DWORD FrameTime(int k) {
    return static_cast<DWORD>(k) * kFrame;
}
// Halfway from frame k to frame k + 1: a time no frame shares.
constexpr DWORD AfterFrame(int k) {
    return FrameTime(k) + kFrame / 2;
}
// The first frame that shows what happened at time t: at t itself, when a
// frame falls due then, or the next.
constexpr DWORD FrameAfter(DWORD t) {
    return (t + kFrame - 1) / kFrame * kFrame;
}

// Boards, positions and presented frames all compare in the board notation.
using ::RowsText;
std::string RowsText(const headless::Frame& frame);

// The opening position as the rules produce it.
Board OpeningBoard();

// Puts discs on the game's board as a finished computer turn would leave it:
// the position's discs, flags cleared, then the human's squares marked.
void SetPosition(Position position);

struct BoardSnapshot {
    bool taken = false;
    Board board{};
};

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Schedules the close button at closeAt, runs WinMain and returns its result.
    int RunGame(DWORD closeAt);

    // Actions at fake times, relative to the start (time 0).
    void At(DWORD time, std::function<void()> action) { headless::At(time, std::move(action)); }
    void ClickAt(DWORD time, int x, int y);
    void ClickSquareAt(DWORD time, int row, int column);
    void KeyAt(DWORD time, WPARAM key, bool repeat = false);
    void PositionAt(DWORD time, Position position);
    // A copy of the game's board at that time.
    const BoardSnapshot& SnapshotAt(DWORD time);

    // Every frame the game presented, in order.
    const std::vector<headless::Frame>& Frames() const { return frames_; }
    HWND Window() const { return window_; }

  private:
    std::vector<headless::Frame> frames_;
    std::vector<std::unique_ptr<BoardSnapshot>> snapshots_;
    HWND window_ = nullptr;
};

}  // namespace game_test
