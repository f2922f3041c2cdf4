// The opening position and the completion of a move.
#include <gtest/gtest.h>

#include <ostream>

#include "board_text.h"

namespace {

// The marks are part of the expected result, because Reset leaves the board ready for the human's
// first move. Each of the four squares brackets one computer disc.
const Position kOpening =
    "........"
    "........"
    "....*..."
    "...HC*.."
    "..*CH..."
    "...*...."
    "........"
    "........";

// Reset has to overwrite everything, so it is tried on a full board with all flags set, on a game
// in progress with marks, and on cells holding arbitrary numbers.
TEST(Reset, PutsTheOpeningPositionOnAnyBoard) {
    Board full = BoardFrom(
        "CCCCCCCC"
        "HHHHHHHH"
        "CCCCCCCC"
        "HHHHHHHH"
        "CCCCCCCC"
        "HHHHHHHH"
        "CCCCCCCC"
        "HHHHHHHH");
    full.gameOver = 1;
    full.boardFull = 1;
    full.humanMustPass = 1;
    Board midGame = BoardFrom(
        "..*....."
        "..CH...."
        "..HHC*.."
        "...CCC.."
        "...HC..."
        "..*....."
        "........"
        "........");
    Board junk{};
    for (int i = 0; i < 64; ++i) {
        // Gives every square its own number, 1000 to 1063, so a square that Reset skipped would
        // show up.
        junk.cells[i] = 1000 + i;
    }
    junk.gameOver = 1;
    junk.humanMustPass = 1;

    const Board expected = BoardFrom(kOpening);
    // The same expected text serves all three boards, as nothing of the earlier contents may
    // survive.
    for (Board* board : {&full, &midGame, &junk}) {
        board->Reset();
        EXPECT_EQ(RowsText(*board), RowsText(expected));
        EXPECT_EQ(board->gameOver, 0);
        EXPECT_EQ(board->boardFull, 0);
        EXPECT_EQ(board->humanMustPass, 0);
    }
}

// One finished placement and the board ApplyMove must make of it. No column names the mover, since
// the disc on the given square tells whose move it is.
struct MoveCase {
    const char* name;
    Position before;  // the mover's disc already on its square
    // Row and column count from 0 at the top left and must point at the disc just placed in
    // `before`.
    int row;
    int column;
    Position after;
};

// The rows come in contrasts. ComputerCornerTurnsSix and RunToTheEdgeTurnsNothing differ only in
// (0,7): with a closing disc there six discs turn, without it none. In
// CornerMoveBracketsAlongThreeLines the disc on (7,7) turns (7,6), (6,7) and (6,6), closed by
// (7,5), (5,7) and (5,5). In MarkInsideALineEndsTheWalk the mark on (0,2) stops the walk before it
// reaches the human disc on (0,4), so (0,1) stays, and the mark is gone afterwards.
const MoveCase kMoveCases[] = {
    {"HumanOpensAtTwoFour",
     "........"
     "........"
     "....H..."
     "...HC*.."
     "..*CH..."
     "...*...."
     "........"
     "........",
     2, 4,
     "........"
     "........"
     "....H..."
     "...HH..."
     "...CH..."
     "........"
     "........"
     "........"},
    {"MarkInsideALineEndsTheWalk",
     "HC*CH..."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0,
     "HC.CH..."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"MarkBetweenNewAndOwnDisc",
     "H*H....."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0,
     "H.H....."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"ComputerCornerTurnsSix",
     "CHHHHHHC"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0,
     "CCCCCCCC"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"RunToTheEdgeTurnsNothing",
     "CHHHHHHH"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0,
     "CHHHHHHH"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"OwnDiscNextToNewDiscClosesAtOnce",
     "CCHC...."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0,
     "CCHC...."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"SeveralDirectionsAndNothingBeyondTheCloser",
     // right: two turned, closer (3,6), (3,7) stays; up-left: one turned;
     // down: one turned, (6,3) stays; left: unclosed; up: runs off the board.
     "...C...."
     ".H.C...."
     "..CC...."
     ".CCHCCHC"
     "...C...."
     "...H...."
     "...C...."
     "........",
     3, 3,
     "...C...."
     ".H.C...."
     "..HC...."
     ".CCHHHHC"
     "...H...."
     "...H...."
     "...C...."
     "........"},
    {"CornerMoveBracketsAlongThreeLines",
     "........"
     "........"
     "........"
     "........"
     "........"
     ".....C.C"
     "......HH"
     ".....CHC",
     7, 7,
     "........"
     "........"
     "........"
     "........"
     "........"
     ".....C.C"
     "......CC"
     ".....CCC"},
    {"EdgeMoveInsideTheBoardOnly",
     "..HCHCCH"
     "...CC..."
     "....H..."
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 4,
     "..HHHHHH"
     "...CH..."
     "....H..."
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"NothingBracketedStillWipesMarks",
     "*......*"
     "...*...."
     "..CH...."
     "...C.*.."
     "........"
     "*......."
     "........"
     "..*....*",
     3, 3,
     "........"
     "........"
     "..CH...."
     "...C...."
     "........"
     "........"
     "........"
     "........"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyMoveTable : public testing::TestWithParam<MoveCase> {};

// Compares the whole board rather than the turned squares alone, so a disc turned by mistake or a
// mark left behind fails as well.
TEST_P(ApplyMoveTable, TurnsExactlyTheBracketedRunsAndWipesMarks) {
    const MoveCase& c = GetParam();
    // Flags must pass through untouched, whatever they hold.
    for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
        // A new board for each pass, since ApplyMove has already turned the discs of the last one.
        Board board = BoardFrom(c.before);
        board.gameOver = flag;
        // Opposite to the other two flags, so that a value copied from one of them would be
        // noticed.
        board.boardFull = static_cast<std::uint8_t>(1 - flag);
        board.humanMustPass = flag;
        board.ApplyMove(c.row, c.column);
        EXPECT_EQ(RowsText(board), RowsText(BoardFrom(c.after)));
        // ApplyMove leaves the end of the game to UpdateStatus, even when the move fills or
        // decides the board.
        EXPECT_EQ(board.gameOver, flag);
        EXPECT_EQ(board.boardFull, 1 - flag);
        EXPECT_EQ(board.humanMustPass, flag);
    }
}

// One test per row, named after it; the name must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Positions, ApplyMoveTable, testing::ValuesIn(kMoveCases),
                         [](const testing::TestParamInfo<MoveCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
