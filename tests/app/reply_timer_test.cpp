// The human's move, the computer's reply a tenth of a second later, clicks
// while the reply is pending, and Escape.
#include "game_fixture.h"

namespace game_test {
namespace {

// From the opening the human plays (2, 4), turning (3, 4) over.
constexpr Position kAfterHumanMove =
    "........"
    "........"
    "....H..."
    "...HH..."
    "...CH..."
    "........"
    "........"
    "........";
// The computer answers (2, 3), turning (3, 3) over; the human's replies are marked.
constexpr Position kAfterReply =
    "........"
    "..*....."
    "..*CH..."
    "..*CH..."
    "..*CH..."
    "..*....."
    "........"
    "........";

using ReplyTimerTest = GameTest;

// The human's move, between two frames; the reply comes kReply later.
constexpr DWORD kMove = AfterFrame(1);
// After the reply, between two frames.
constexpr DWORD kAfterReplyTime = FrameAfter(kMove + kReply) + kFrame / 2;

// The one test that holds the delay to its figure.
TEST_F(ReplyTimerTest, ComputerRepliesOneTenthOfASecondAfterTheHumansMove) {
    ClickSquareAt(kMove, 2, 4);
    const BoardSnapshot& justAfter = SnapshotAt(kMove + 1);
    const BoardSnapshot& beforeReply = SnapshotAt(kMove + 99);
    const BoardSnapshot& afterReply = SnapshotAt(kMove + 101);
    RunGame(kMove + 101 + 3 * kFrame);

    EXPECT_EQ(RowsText(justAfter.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(beforeReply.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(afterReply.board), RowsText(kAfterReply));
    EXPECT_EQ(afterReply.board.gameOver, 0);
    EXPECT_EQ(afterReply.board.humanMustPass, 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ReplyTimerTest, ClicksWhileTheReplyIsPendingDoNothing) {
    ClickSquareAt(kMove, 2, 4);
    // A square that was marked in the opening, one that the human could
    // take after the reply, a disc, and an empty square.
    ClickSquareAt(kMove + kReply / 5, 5, 3);
    ClickSquareAt(kMove + 2 * kReply / 5, 2, 2);
    ClickSquareAt(kMove + 3 * kReply / 5, 3, 3);
    ClickSquareAt(kMove + 4 * kReply / 5, 0, 0);
    const BoardSnapshot& beforeReply = SnapshotAt(kMove + kReply - 1);
    const BoardSnapshot& afterReply = SnapshotAt(kMove + kReply + 1);
    RunGame(kAfterReplyTime + 3 * kFrame);

    EXPECT_EQ(RowsText(beforeReply.board), RowsText(kAfterHumanMove));
    // The reply keeps its time: no later click re-armed the timer.
    EXPECT_EQ(RowsText(afterReply.board), RowsText(kAfterReply));
}

TEST_F(ReplyTimerTest, ClickOnAnUnmarkedSquareOrADiscArmsNoReply) {
    ClickSquareAt(kMove, 0, 0);       // empty, no mark
    ClickSquareAt(kMove + 10, 3, 3);  // the human's disc
    ClickSquareAt(kMove + 20, 3, 4);  // the computer's disc
    const BoardSnapshot& later = SnapshotAt(kAfterReplyTime + 2 * kFrame);
    RunGame(kAfterReplyTime + 3 * kFrame);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, EscapeStartsANewGameWithTheHumanToMove) {
    ClickSquareAt(kMove, 2, 4);
    KeyAt(kAfterReplyTime, VK_ESCAPE);
    const BoardSnapshot& beforeEscape = SnapshotAt(kAfterReplyTime - 1);
    const BoardSnapshot& afterEscape = SnapshotAt(kAfterReplyTime + 1);
    const BoardSnapshot& later = SnapshotAt(kAfterReplyTime + 5 * kFrame);
    RunGame(kAfterReplyTime + 6 * kFrame);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(beforeEscape.board), RowsText(kAfterReply));
    EXPECT_EQ(RowsText(afterEscape.board), RowsText(opening));
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, EscapeWithinTheReplyDelayCancelsThePendingReply) {
    ClickSquareAt(kMove, 2, 4);
    KeyAt(kMove + kReply / 2, VK_ESCAPE);
    const BoardSnapshot& afterEscape = SnapshotAt(kMove + kReply / 2 + 1);
    const BoardSnapshot& afterReplyTime = SnapshotAt(kAfterReplyTime);
    const BoardSnapshot& later = SnapshotAt(kAfterReplyTime + 5 * kFrame);
    RunGame(kAfterReplyTime + 6 * kFrame);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(afterEscape.board), RowsText(opening));
    // The new game opens with the human to move; the old reply never comes.
    EXPECT_EQ(RowsText(afterReplyTime.board), RowsText(opening));
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, MoveInTheNewGameAfterAnEarlyEscapeGetsItsOwnReply) {
    constexpr DWORD kMoveAgain = kMove + 7 * kReply / 10;
    ClickSquareAt(kMove, 2, 4);
    KeyAt(kMove + 3 * kReply / 10, VK_ESCAPE);
    ClickSquareAt(kMoveAgain, 2, 4);  // the same opening move again
    const BoardSnapshot& atOldReplyTime = SnapshotAt(kMove + kReply + kReply / 10);
    const BoardSnapshot& afterNewReply = SnapshotAt(kMoveAgain + kReply + 1);
    RunGame(kMoveAgain + kReply + 3 * kFrame);

    EXPECT_EQ(RowsText(atOldReplyTime.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(afterNewReply.board), RowsText(kAfterReply));
}

TEST_F(ReplyTimerTest, AutoRepeatedEscapeStartsANewGameEachTime) {
    constexpr DWORD kMoveAgain = kAfterReplyTime + kFrame / 2;
    constexpr DWORD kRepeat = FrameAfter(kMoveAgain + kReply) + kFrame / 2;
    ClickSquareAt(kMove, 2, 4);
    KeyAt(kAfterReplyTime, VK_ESCAPE);
    ClickSquareAt(kMoveAgain, 2, 4);
    KeyAt(kRepeat, VK_ESCAPE, /*repeat=*/true);
    const BoardSnapshot& later = SnapshotAt(kRepeat + kFrame);
    RunGame(kRepeat + 2 * kFrame);

    EXPECT_EQ(RowsText(later.board), RowsText(OpeningBoard()));
}

class OtherKeyTest : public GameTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(OtherKeyTest, KeysOtherThanEscapeDoNothing) {
    ClickSquareAt(kMove, 2, 4);
    KeyAt(kAfterReplyTime, GetParam());
    const BoardSnapshot& later = SnapshotAt(kAfterReplyTime + 2 * kFrame);
    RunGame(kAfterReplyTime + 3 * kFrame);

    EXPECT_EQ(RowsText(later.board), RowsText(kAfterReply));
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest,
                         ::testing::Values(WPARAM{VK_RETURN}, WPARAM{VK_SPACE}, WPARAM{'N'},
                                           WPARAM{VK_F2}, WPARAM{VK_DELETE}));

}  // namespace
}  // namespace game_test
