// While a box is open: the picture under it is the position it announces,
// the reply timer still runs, and the board takes no input.
#include <algorithm>

#include "app/layout.h"
#include "colour_check.h"
#include "game_fixture.h"
#include "game_texts.h"

namespace game_test {
namespace {

// The picture on the screen as a box opened.
struct UnderBox {
    std::wstring text;
    DWORD shownAt = 0;
    std::string picture;
};

class OpenBoxTest : public GameTest {
  protected:
    // The first box stays open openFor ms, later ones close at once; the
    // picture shown as each one opens is kept.
    void HoldFirstBoxOpen(DWORD openFor) {
        headless::SetMessageBoxAnswerer([this, openFor](const headless::MessageBoxRecord& box) {
            const headless::Frame& shown = headless::LastFrame();
            underBoxes_.push_back(UnderBox{box.text, shown.time, RowsText(shown)});
            return headless::MessageBoxAnswer{underBoxes_.size() == 1 ? openFor : 0,
                                              headless::Dismissal::Ok};
        });
    }
    const std::vector<UnderBox>& UnderBoxes() const { return underBoxes_; }

  private:
    std::vector<UnderBox> underBoxes_;
};

// The human's move at (2, 0) turns (1, 1); the computer's reply at (3, 0)
// turns (2, 0) and leaves the human without a move; after the notice the
// computer plays (1, 2) and the human may answer at (2, 2).
constexpr Position kBeforeMove =
    "..H....."
    "CC......"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........";
constexpr Position kAfterReply =
    "..H....."
    "CH......"
    "C......."
    "C......."
    "........"
    "........"
    "........"
    "........";
constexpr Position kAfterNotice =
    "..H....."
    "CCC....."
    "C.*....."
    "C......."
    "........"
    "........"
    "........"
    "........";

// The human's move, between the first two frames.
constexpr DWORD kMove = AfterFrame(1);

TEST_F(OpenBoxTest, PassNoticeOpensOverTheReplyThatForcedIt) {
    constexpr DWORD kReplyFrame = FrameAfter(kMove + kReply);
    HoldFirstBoxOpen(kFrame);
    PositionAt(kFrame / 2, kBeforeMove);
    ClickSquareAt(kMove, 2, 0);
    RunGame(kReplyFrame + kFrame + kFrame / 2);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kPassNotice);
    EXPECT_EQ(boxes[0].openedAt, kReplyFrame);
    ASSERT_EQ(UnderBoxes().size(), 1u);
    EXPECT_EQ(UnderBoxes()[0].shownAt, kReplyFrame);
    EXPECT_EQ(UnderBoxes()[0].picture, RowsText(kAfterReply));

    // The frame that opened the notice is not shown again once it closes;
    // the next one shows the computer's extra move.
    const auto& frames = Frames();
    const auto opening = std::find_if(frames.begin(), frames.end(), [](const headless::Frame& f) {
        return f.time == kReplyFrame;
    });
    ASSERT_NE(opening, frames.end());
    ASSERT_NE(opening + 1, frames.end());
    EXPECT_EQ((opening + 1)->time, kReplyFrame + kFrame);
    EXPECT_EQ(RowsText(*(opening + 1)), RowsText(kAfterNotice));
}

// Given a new scale while the notice is open (a phone turned), the window
// shows the board under it at the new scale, with no frame drawn meanwhile.
TEST_F(OpenBoxTest, ABoardRescaledUnderTheNoticeIsShownAtTheNewScale) {
    constexpr DWORD kReplyFrame = FrameAfter(kMove + kReply);
    HoldFirstBoxOpen(kFrame);
    PositionAt(kFrame / 2, kBeforeMove);
    ClickSquareAt(kMove, 2, 0);
    headless::Frame device;
    int presents = 0;
    At(kReplyFrame + kFrame / 4, [&] {
        presents = headless::PresentCount();
        headless::Rescale(headless::MainWindow(), 2.0);
    });
    At(kReplyFrame + kFrame / 2, [&] {
        presents = headless::PresentCount() - presents;
        device = headless::DevicePixels(headless::MainWindow());
    });
    RunGame(kReplyFrame + kFrame + kFrame / 2);

    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(presents, 1);
    ASSERT_EQ(device.width, 2 * kClientWidth);
    EXPECT_COLOUR(device.Color(20, 20), layout::kBackgroundColor);
    EXPECT_NOT_COLOUR(device.Color(2 * layout::kBoardOrigin, 2 * SquareCentreY(0)),
                      layout::kBackgroundColor);
}

// The human's move takes the computer's last disc; the result box opens at
// the next frame, before the reply falls due, and stays open past it.
TEST_F(OpenBoxTest, ReplyRunsUnderTheResultBoxAndTheBoardTakesNoInput) {
    constexpr DWORD kBoxAt = FrameAfter(kMove);
    constexpr DWORD kInput = kMove + kReply + kFrame / 2;  // after the reply
    constexpr DWORD kClosedAt = kInput + 2 * kFrame;
    HoldFirstBoxOpen(kClosedAt - kBoxAt);
    PositionAt(kFrame / 2,
               "HC......"
               "........"
               "........"
               "........"
               "........"
               "........"
               "........"
               "........");
    ClickSquareAt(kMove, 0, 2);
    const BoardSnapshot& afterReplyTime = SnapshotAt(kMove + kReply + 10);
    // Input for the game while the box is open: Escape, a square marked in
    // the opening, an empty square.
    KeyAt(kInput, VK_ESCAPE);
    ClickSquareAt(kInput + 10, 2, 4);
    ClickSquareAt(kInput + 20, 0, 3);
    const BoardSnapshot& underTheBox = SnapshotAt(kClosedAt - kFrame / 2);
    const BoardSnapshot& newGame = SnapshotAt(kClosedAt + 1);
    const BoardSnapshot& later = SnapshotAt(kClosedAt + 4 * kFrame);
    RunGame(kClosedAt + 5 * kFrame);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kWin);
    EXPECT_EQ(boxes[0].openedAt, kBoxAt);
    EXPECT_EQ(boxes[0].closedAt, kClosedAt);
    constexpr Position kFinal =
        "HHH....."
        "........"
        "........"
        "........"
        "........"
        "........"
        "........"
        "........";
    ASSERT_EQ(UnderBoxes().size(), 1u);
    EXPECT_EQ(UnderBoxes()[0].shownAt, kBoxAt);
    EXPECT_EQ(UnderBoxes()[0].picture, RowsText(kFinal));

    // The reply ran inside the box: no computer move (the game is
    // over), but its marking found the human without a move.
    ASSERT_TRUE(afterReplyTime.taken);
    EXPECT_EQ(RowsText(afterReplyTime.board), RowsText(kFinal));
    EXPECT_EQ(afterReplyTime.board.gameOver, 1);
    EXPECT_EQ(afterReplyTime.board.humanMustPass, 1);

    // None of the input reached the game.
    ASSERT_TRUE(underTheBox.taken);
    EXPECT_EQ(RowsText(underTheBox.board), RowsText(kFinal));
    EXPECT_EQ(underTheBox.board.gameOver, 1);

    // After OK a new game with the human to move, and no reply left over.
    EXPECT_EQ(RowsText(newGame.board), RowsText(OpeningBoard()));
    EXPECT_EQ(RowsText(later.board), RowsText(OpeningBoard()));
}

constexpr Position kHumanMustPass =
    "........"
    "........"
    "........"
    "CH......"
    "...H...."
    "........"
    "........"
    "........";
// The computer's (3, 2) gives the human a mark at (2, 1).
constexpr Position kAfterReplyInBox =
    "........"
    "........"
    ".*......"
    "CCC....."
    "...H...."
    "........"
    "........"
    "........";

// Under the pass notice the rules never leave a reply pending; one armed
// here anyway must still run inside the box, and the marks its move brings
// must take no click until the box has gone.
TEST_F(OpenBoxTest, ReplyRunsUnderThePassNoticeAndItsMarksTakeNoClick) {
    HoldFirstBoxOpen(300);
    At(50, [] {
        SetPosition(kHumanMustPass);
        SetTimer(headless::MainWindow(), 0, 100, TimerProc);
    });
    const BoardSnapshot& beforeReply = SnapshotAt(149);
    const BoardSnapshot& afterReply = SnapshotAt(151);
    ClickSquareAt(200, 2, 1);
    const BoardSnapshot& afterClick = SnapshotAt(380);
    RunGame(450);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kPassNotice);
    EXPECT_EQ(boxes[0].openedAt, 100u);
    EXPECT_EQ(boxes[0].closedAt, 400u);
    ASSERT_TRUE(beforeReply.taken && afterReply.taken && afterClick.taken);
    EXPECT_EQ(RowsText(beforeReply.board), RowsText(kHumanMustPass));
    EXPECT_EQ(RowsText(afterReply.board), RowsText(kAfterReplyInBox));
    EXPECT_EQ(RowsText(afterClick.board), RowsText(kAfterReplyInBox));
}

}  // namespace
}  // namespace game_test
