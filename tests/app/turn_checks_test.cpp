// What each frame announces: the results, the human's pass, and the games
// that end with empty squares left.
#include <string>

#include "game_fixture.h"
#include "game_texts.h"

namespace game_test {
namespace {

constexpr UINT kResultType = MB_OK | MB_ICONINFORMATION;
constexpr UINT kPassType = MB_OK | MB_ICONWARNING;
const std::wstring kPassText = game_texts::kPassNotice;

struct ResultCase {
    const char* name;
    Position position;
    const wchar_t* text;
    headless::Dismissal dismissal;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultTest : public GameTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, ShowsTheResultThenStartsANewGame) {
    const ResultCase& c = GetParam();
    // Held open for a while, so the picture under the box can be told from
    // the one shown after it.
    headless::SetMessageBoxAnswerer([&c](const headless::MessageBoxRecord&) {
        return headless::MessageBoxAnswer{150, c.dismissal};
    });
    PositionAt(50, c.position);
    const BoardSnapshot& afterBox = SnapshotAt(251);
    RunGame(450);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, game_texts::kGameName);
    EXPECT_EQ(boxes[0].type, kResultType);
    EXPECT_EQ(boxes[0].owner, Window());
    EXPECT_EQ(boxes[0].openedAt, 100u);  // the first frame after the position was set

    EXPECT_EQ(RowsText(afterBox.board), RowsText(OpeningBoard()));
    EXPECT_EQ(afterBox.board.gameOver, 0);

    // The frame that raised the box is shown as it opens, with the final
    // position; the first frame after OK shows the new game.
    EXPECT_EQ(boxes[0].closedAt, 250u);
    ASSERT_GE(Frames().size(), 2u);
    EXPECT_EQ(Frames()[0].time, boxes[0].openedAt);
    EXPECT_EQ(RowsText(Frames()[0]), RowsText(c.position));
    EXPECT_EQ(Frames()[1].time, boxes[0].closedAt);
    EXPECT_EQ(RowsText(Frames()[1]), RowsText(OpeningBoard()));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ResultTest,
    ::testing::Values(ResultCase{"FullBoardMoreHumanDiscs",
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC",
                                 game_texts::kWin, headless::Dismissal::Ok},
                      ResultCase{"FullBoardEqualCounts",
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC",
                                 game_texts::kDraw, headless::Dismissal::Enter},
                      ResultCase{"FullBoardMoreComputerDiscs",
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHC"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC"
                                 "CCCCCCCC",
                                 game_texts::kLose, headless::Dismissal::Escape},
                      ResultCase{"FullBoardOnlyHumanDiscs",
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH"
                                 "HHHHHHHH",
                                 game_texts::kWin, headless::Dismissal::Space},
                      ResultCase{"ComputerHasNoDiscLeft",
                                 "........"
                                 "..HH...."
                                 "...H...."
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........",
                                 game_texts::kWin, headless::Dismissal::Ok},
                      ResultCase{"HumanHasNoDiscLeft",
                                 "........"
                                 "........"
                                 "........"
                                 "...CC..."
                                 "...CCC.."
                                 "........"
                                 "........"
                                 "........",
                                 game_texts::kLose, headless::Dismissal::CloseButton},
                      // Neither side can move, empty squares remain and both have discs:
                      // decided by the counts.
                      ResultCase{"NoMovesLeftEqualCounts",
                                 "C......."
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 ".......H",
                                 game_texts::kDraw, headless::Dismissal::Ok},
                      ResultCase{"NoMovesLeftMoreHumanDiscs",
                                 "H......H"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "C.......",
                                 game_texts::kWin, headless::Dismissal::Ok},
                      ResultCase{"NoMovesLeftMoreComputerDiscs",
                                 "C......C"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "........"
                                 "H......C",
                                 game_texts::kLose, headless::Dismissal::Ok}),
    [](const ::testing::TestParamInfo<ResultCase>& param) { return param.param.name; });

using TurnChecksTest = GameTest;

// The human cannot move; the computer can, at (3, 2), and that gives the
// human a move at (2, 1).
constexpr Position kHumanMustPass =
    "........"
    "........"
    "........"
    "CH......"
    "...H...."
    "........"
    "........"
    "........";
constexpr Position kAfterExtraMove =
    "........"
    "........"
    ".*......"
    "CCC....."
    "...H...."
    "........"
    "........"
    "........";

TEST_F(TurnChecksTest, PassNoticeIsFollowedByTheComputersMoveAtOnce) {
    PositionAt(50, kHumanMustPass);
    const BoardSnapshot& afterNotice = SnapshotAt(101);
    RunGame(450);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kPassText);
    EXPECT_EQ(boxes[0].caption, game_texts::kGameName);
    EXPECT_EQ(boxes[0].type, kPassType);
    EXPECT_EQ(boxes[0].owner, Window());
    EXPECT_EQ(boxes[0].openedAt, 100u);

    // No reply timer: the extra move is on the board right after the notice.
    EXPECT_EQ(RowsText(afterNotice.board), RowsText(kAfterExtraMove));
    EXPECT_EQ(afterNotice.board.humanMustPass, 0);
    EXPECT_EQ(afterNotice.board.gameOver, 0);

    // The frame that raised the notice shows the position before the extra
    // move; the next frame shows the move and the human's mark.
    ASSERT_GE(Frames().size(), 2u);
    EXPECT_EQ(RowsText(Frames()[0]), RowsText(kHumanMustPass));
    EXPECT_EQ(RowsText(Frames()[1]), RowsText(kAfterExtraMove));
}

TEST_F(TurnChecksTest, PassNoticeComesAgainWhileTheHumanStillCannotMove) {
    // After the computer's (3, 2) the human still cannot move; after its
    // (3, 4) the human has no disc left.
    PositionAt(50,
               "........"
               "........"
               "........"
               "CH.H...."
               "........"
               "........"
               "........"
               "........");
    RunGame(650);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, kPassText);
    EXPECT_EQ(boxes[0].type, kPassType);
    EXPECT_EQ(boxes[0].openedAt, 100u);
    EXPECT_EQ(boxes[1].text, kPassText);
    EXPECT_EQ(boxes[1].type, kPassType);
    EXPECT_EQ(boxes[1].openedAt, 200u);
    EXPECT_EQ(boxes[2].text, game_texts::kLose);
    EXPECT_EQ(boxes[2].type, kResultType);
    EXPECT_EQ(boxes[2].openedAt, 300u);
}

// The human's move takes the computer's last disc while the reply is still
// pending: the result comes at the next frame, and the pending reply must not
// act on the new game, whether the box is dismissed before it falls due or
// stays open past it.
class LastDiscTakenTest : public GameTest, public ::testing::WithParamInterface<bool> {};

// The human's move, between the first two frames.
constexpr DWORD kMove = AfterFrame(1);

TEST_P(LastDiscTakenTest, NewGameAfterTheResultOpensWithTheHumanToMove) {
    constexpr DWORD kBoxAt = FrameAfter(kMove);
    const bool pastTheReply = GetParam();
    const DWORD openFor = pastTheReply ? kMove + kReply + kFrame / 2 - kBoxAt : 0;
    headless::SetMessageBoxAnswerer([openFor](const headless::MessageBoxRecord&) {
        return headless::MessageBoxAnswer{openFor, headless::Dismissal::Ok};
    });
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
    const BoardSnapshot& later = SnapshotAt(kMove + kReply + 6 * kFrame);
    RunGame(kMove + kReply + 7 * kFrame);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kWin);
    EXPECT_EQ(boxes[0].openedAt, kBoxAt);  // before the reply falls due
    EXPECT_EQ(RowsText(later.board), RowsText(OpeningBoard()));
}

INSTANTIATE_TEST_SUITE_P(BoxOpenPastTheReply, LastDiscTakenTest, ::testing::Bool());

TEST_F(TurnChecksTest, HumanFillingTheLastSquareIsDecidedAfterThePendingReply) {
    PositionAt(kFrame / 2,
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCCCC"
               "CCCCCHC.");
    ClickSquareAt(kMove, 7, 7);
    RunGame(FrameAfter(kMove + kReply) + 3 * kFrame);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kLose);
    // Not at the frame after the move, while the reply was pending, but at the
    // first frame after the reply's marking.
    EXPECT_EQ(boxes[0].openedAt, FrameAfter(kMove + kReply));

    // Frames before it show the completed position.
    const Position completed =
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCCCC"
        "CCCCCHHH";
    bool sawCompleted = false;
    for (const auto& frame : Frames()) {
        if (frame.time == FrameAfter(kMove)) {
            EXPECT_EQ(RowsText(frame), RowsText(completed));
            sawCompleted = true;
        }
    }
    EXPECT_TRUE(sawCompleted);
}

TEST_F(TurnChecksTest, HumanMoveThatLeavesNoMovesIsDecidedByCountsAfterThePendingReply) {
    // (0, 2) takes (0, 1); then neither side can move, with empty squares and
    // one computer disc left.
    PositionAt(kFrame / 2,
               "HC......"
               "........"
               "........"
               "........"
               "........"
               ".....C.."
               "........"
               "........");
    ClickSquareAt(kMove, 0, 2);
    const BoardSnapshot& afterBox = SnapshotAt(FrameAfter(kMove + kReply) + 1);
    RunGame(FrameAfter(kMove + kReply) + 5 * kFrame);

    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, game_texts::kWin);  // 3 discs to 1
    EXPECT_EQ(boxes[0].type, kResultType);
    EXPECT_EQ(boxes[0].openedAt, FrameAfter(kMove + kReply));
    EXPECT_EQ(RowsText(afterBox.board), RowsText(OpeningBoard()));
}

}  // namespace
}  // namespace game_test
