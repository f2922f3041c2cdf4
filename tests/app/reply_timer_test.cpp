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

TEST_F(ReplyTimerTest, ComputerRepliesOneTenthOfASecondAfterTheHumansMove) {
    ClickSquareAt(150, 2, 4);
    const BoardSnapshot& justAfter = SnapshotAt(151);
    const BoardSnapshot& beforeReply = SnapshotAt(249);
    const BoardSnapshot& afterReply = SnapshotAt(251);
    RunGame(600);

    EXPECT_EQ(RowsText(justAfter.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(beforeReply.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(afterReply.board), RowsText(kAfterReply));
    EXPECT_EQ(afterReply.board.gameOver, 0);
    EXPECT_EQ(afterReply.board.humanMustPass, 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ReplyTimerTest, ClicksWhileTheReplyIsPendingDoNothing) {
    ClickSquareAt(150, 2, 4);
    // A square that was marked in the opening, one that the human could
    // take after the reply, a disc, and an empty square.
    ClickSquareAt(170, 5, 3);
    ClickSquareAt(180, 2, 2);
    ClickSquareAt(190, 3, 3);
    ClickSquareAt(200, 0, 0);
    const BoardSnapshot& beforeReply = SnapshotAt(249);
    const BoardSnapshot& afterReply = SnapshotAt(251);
    RunGame(600);

    EXPECT_EQ(RowsText(beforeReply.board), RowsText(kAfterHumanMove));
    // The reply keeps its time: no later click re-armed the timer.
    EXPECT_EQ(RowsText(afterReply.board), RowsText(kAfterReply));
}

TEST_F(ReplyTimerTest, ClickOnAnUnmarkedSquareOrADiscArmsNoReply) {
    ClickSquareAt(150, 0, 0);  // empty, no mark
    ClickSquareAt(160, 3, 3);  // the human's disc
    ClickSquareAt(170, 3, 4);  // the computer's disc
    const BoardSnapshot& later = SnapshotAt(500);
    RunGame(600);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, EscapeStartsANewGameWithTheHumanToMove) {
    ClickSquareAt(150, 2, 4);
    KeyAt(400, VK_ESCAPE);
    const BoardSnapshot& beforeEscape = SnapshotAt(399);
    const BoardSnapshot& afterEscape = SnapshotAt(401);
    const BoardSnapshot& later = SnapshotAt(900);
    RunGame(1000);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(beforeEscape.board), RowsText(kAfterReply));
    EXPECT_EQ(RowsText(afterEscape.board), RowsText(opening));
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, EscapeWithinTheReplyDelayCancelsThePendingReply) {
    ClickSquareAt(150, 2, 4);
    KeyAt(200, VK_ESCAPE);
    const BoardSnapshot& afterEscape = SnapshotAt(201);
    const BoardSnapshot& afterReplyTime = SnapshotAt(300);
    const BoardSnapshot& later = SnapshotAt(900);
    RunGame(1000);

    const Board opening = OpeningBoard();
    EXPECT_EQ(RowsText(afterEscape.board), RowsText(opening));
    // The new game opens with the human to move; the old reply never comes.
    EXPECT_EQ(RowsText(afterReplyTime.board), RowsText(opening));
    EXPECT_EQ(RowsText(later.board), RowsText(opening));
}

TEST_F(ReplyTimerTest, MoveInTheNewGameAfterAnEarlyEscapeGetsItsOwnReply) {
    ClickSquareAt(150, 2, 4);
    KeyAt(180, VK_ESCAPE);
    ClickSquareAt(220, 2, 4);  // the same opening move again
    const BoardSnapshot& atOldReplyTime = SnapshotAt(260);
    const BoardSnapshot& afterNewReply = SnapshotAt(321);
    RunGame(600);

    EXPECT_EQ(RowsText(atOldReplyTime.board), RowsText(kAfterHumanMove));
    EXPECT_EQ(RowsText(afterNewReply.board), RowsText(kAfterReply));
}

TEST_F(ReplyTimerTest, AutoRepeatedEscapeStartsANewGameEachTime) {
    ClickSquareAt(150, 2, 4);
    KeyAt(400, VK_ESCAPE);
    ClickSquareAt(450, 2, 4);
    KeyAt(600, VK_ESCAPE, /*repeat=*/true);
    const BoardSnapshot& later = SnapshotAt(700);
    RunGame(800);

    EXPECT_EQ(RowsText(later.board), RowsText(OpeningBoard()));
}

class OtherKeyTest : public GameTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(OtherKeyTest, KeysOtherThanEscapeDoNothing) {
    ClickSquareAt(150, 2, 4);
    KeyAt(400, GetParam());
    const BoardSnapshot& later = SnapshotAt(600);
    RunGame(700);

    EXPECT_EQ(RowsText(later.board), RowsText(kAfterReply));
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest,
                         ::testing::Values(WPARAM{VK_RETURN}, WPARAM{VK_SPACE}, WPARAM{'N'},
                                           WPARAM{VK_F2}, WPARAM{VK_DELETE}));

}  // namespace
}  // namespace game_test
