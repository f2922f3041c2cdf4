// Marking the human's playable squares and the game-over decision.
#include <gtest/gtest.h>

#include <ostream>

#include "board_text.h"

namespace {

// One row of input and expected output for MarkHumanMoves. Boards are compared through their text,
// so the flags need columns of their own.
struct MarkCase {
    const char* name;
    Position before;  // carries no marks
    Position after;
    // 1 only when no empty square is left. A playable last square still counts as empty:
    // OneEmptySquareLeftAndPlayable expects 0 although its one free square ends up marked.
    std::uint8_t boardFull;
    // 1 exactly in the rows whose `after` shows no mark, whatever the reason for it: a full board,
    // a missing colour or no line that closes.
    std::uint8_t humanMustPass;
    // Having to pass does not end the game by itself. OnlyTheComputerCanMove expects humanMustPass
    // 1 but gameOver 0, because the computer can still play (0,2) and bracket the disc on (0,1).
    std::uint8_t gameOver;  // when gameOver was 0 before the marking
};

// A picture is eight literals of eight characters that the compiler joins into one, row 0 first,
// so a comma may follow only the eighth; a comma left out there would join two pictures. '.' is
// empty, '*' a mark, H the human's disc and C the computer's. In the opening, (2,4) is marked
// because the computer's disc on (3,4) lies between it and the human's on (4,4).
const MarkCase kMarkCases[] = {
    {"OpeningWithoutMarks",
     "........"
     "........"
     "........"
     "...HC..."
     "...CH..."
     "........"
     "........"
     "........",
     "........"
     "........"
     "....*..."
     "...HC*.."
     "..*CH..."
     "...*...."
     "........"
     "........",
     0, 0, 0},
    {"FullBoardBothSides",
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH",
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH",
     1, 1, 1},
    {"NoHumanDiscLeft",
     "........"
     "........"
     "..CCC..."
     "..CCC..."
     "........"
     "........"
     "........"
     "........",
     "........"
     "........"
     "..CCC..."
     "..CCC..."
     "........"
     "........"
     "........"
     "........",
     0, 1, 1},
    {"NoComputerDiscLeft",
     "........"
     "........"
     "..HHH..."
     "........"
     "........"
     "........"
     "........"
     "........",
     "........"
     "........"
     "..HHH..."
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 1, 1},
    {"NeitherSideCanMove",
     "C......."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     ".......H",
     "C......."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     ".......H",
     0, 1, 1},
    {"OnlyTheComputerCanMove",
     "CH......"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     "CH......"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 1, 0},
    {"ComputerLinesEndingOpenOrAtTheEdge",
     // From (0,4) the run ends at the empty (0,0); from (0,0) downwards and
     // rightwards it leaves the board. Only (5,3) closes on the human disc.
     ".CCC...."
     "C......."
     "C......."
     "C......."
     "C..C...."
     "C......."
     "C..C...."
     "C..H....",
     ".CCC...."
     "C......."
     "C......."
     "C......."
     "C..C...."
     "C..*...."
     "C..C...."
     "C..H....",
     0, 0, 0},
    {"OneEmptySquareLeftAndPlayable",
     ".CHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH",
     "*CHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH",
     0, 0, 0},
    {"BracketedInAllEightDirections",
     "........"
     ".H.H.H.."
     "..CCC..."
     ".HC.CH.."
     "..CCC..."
     ".H.H.H.."
     "........"
     "........",
     "........"
     ".H.H.H.."
     "..CCC..."
     ".HC*CH.."
     "..CCC..."
     ".H.H.H.."
     "........"
     "........",
     0, 0, 0},
    {"MarkSetEarlierEndsALaterWalk",
     // (0,2) is marked first; the walk from (0,3) must stop there, not pass on
     // over (0,1) to the human disc.
     "HC......"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     "HC*....."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0, 0, 0},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkHumanMovesTable : public testing::TestWithParam<MarkCase> {};

// Every row runs twice, from opposite flag values, so a flag that the marking forgot to write
// would be wrong in one of the two runs.
TEST_P(MarkHumanMovesTable, MarksPlayableSquaresAndSetsTheFlags) {
    const MarkCase& c = GetParam();
    // Both flags are rewritten on every call, whatever they held before, and a
    // gameOver already set stays set while the marking goes on as usual.
    for (const std::uint8_t before : {std::uint8_t{0}, std::uint8_t{1}}) {
        // Built anew in each pass, because the marks set by the first pass would otherwise be
        // input to the second.
        Board board = BoardFrom(c.before);
        board.gameOver = before;
        board.boardFull = before;
        // Kept opposite to boardFull, so that the two flags never start out equal and a mix-up
        // between them cannot hide.
        board.humanMustPass = static_cast<std::uint8_t>(1 - before);
        board.MarkHumanMoves();
        // The unary plus turns the byte into an int; without it the stream would print a control
        // character instead of 0 or 1.
        EXPECT_EQ(RowsText(board), RowsText(BoardFrom(c.after))) << "flags before " << +before;
        EXPECT_EQ(board.boardFull, c.boardFull) << "flags before " << +before;
        EXPECT_EQ(board.humanMustPass, c.humanMustPass) << "flags before " << +before;
        // The marking may set gameOver but never clears it: the opening expects 0 when it started
        // at 0, and 1 when it started at 1.
        EXPECT_EQ(board.gameOver, before ? 1 : c.gameOver) << "flags before " << +before;
    }
}

// Makes one test per table row. The returned name becomes part of the test's name, so row names
// must be unique and consist of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Positions, MarkHumanMovesTable, testing::ValuesIn(kMarkCases),
                         [](const testing::TestParamInfo<MarkCase>& param) {
                             return std::string(param.param.name);
                         });

// Ties Reset to the marking: strip the marks from a freshly reset board, mark it again, and the
// two boards must agree. If one changes its idea of the opening marks, this fails even when both
// look plausible alone.
TEST(MarkHumanMoves, OpeningAfterMarkingEqualsReset) {
    Board reset{};
    reset.Reset();
    Board marked = WithoutMarks(reset);
    marked.MarkHumanMoves();
    EXPECT_TRUE(SameBoard(marked, reset)) << RowsText(marked);
}

// Input for UpdateStatus. Unlike MarkCase it has no second picture, since the cells must come out
// as they went in, and marks are allowed in the input.
struct StatusCase {
    const char* name;
    Position cells;
    std::uint8_t gameOver;  // when gameOver was 0 before
};

// The game is over when the board is full, when one colour is missing or when neither side can
// move. A mark counts as a move for the human: the two NeitherCanMove rows differ only in the mark
// on (3,3), and that turns the answer from 1 to 0. The last row keeps one computer disc on (7,6),
// so that a missing colour cannot be what decides it.
const StatusCase kStatusCases[] = {
    {"FullBoard",
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH"
     "CCCCCCCC"
     "HHHHHHHH",
     1},
    {"OnlyEmptySquareIsMarked",
     "*CHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH",
     0},
    {"OpenPositionBothCanMove",
     "........"
     "........"
     "........"
     "...HC..."
     "...CH..."
     "........"
     "........"
     "........",
     0},
    {"NoHumanDisc",
     "........"
     "........"
     "........"
     "...CC..."
     "...CC..."
     "........"
     "........"
     "........",
     1},
    {"NoComputerDisc",
     "........"
     "........"
     "........"
     "...HH..."
     "...HH..."
     "........"
     "........"
     "........",
     1},
    {"NeitherCanMoveNoMarks",
     "C......."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     ".......H",
     1},
    {"NeitherCanMoveFromEmptyButAMarkRemains",
     "C......."
     "........"
     "........"
     "...*...."
     "........"
     "........"
     "........"
     ".......H",
     0},
    {"OnlyTheComputerCanMove",
     "CH......"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0},
    {"OnlyTheHumanCanMove",
     "HC......"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     0},
    {"LastEmptySquareNotPlayable",
     // One empty square left and neither side brackets from it.
     ".HHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHHH"
     "HHHHHHCH",
     1},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateStatusTable : public testing::TestWithParam<StatusCase> {};

TEST_P(UpdateStatusTable, DecidesGameOverAndWritesNothingElse) {
    const StatusCase& c = GetParam();
    for (const std::uint8_t before : {std::uint8_t{0}, std::uint8_t{1}}) {
        Board board = BoardFrom(c.cells);
        board.gameOver = before;
        board.boardFull = before;
        board.humanMustPass = static_cast<std::uint8_t>(1 - before);
        // Copied after the flags are set, so that it holds the exact state UpdateStatus was given.
        const Board original = board;
        board.UpdateStatus();
        // As with the marking, a game that is over stays over: OpenPositionBothCanMove still
        // expects 1 when it started at 1.
        EXPECT_EQ(board.gameOver, before ? 1 : c.gameOver) << "gameOver before " << +before;
        // Running it again on the same position changes nothing more.
        Board again = board;
        again.UpdateStatus();
        EXPECT_TRUE(SameBoard(again, board));
        // gameOver is the one field allowed to differ, so it is put back before the whole board is
        // compared with the copy.
        board.gameOver = original.gameOver;
        EXPECT_TRUE(SameBoard(board, original)) << "only gameOver may change";
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, UpdateStatusTable, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& param) {
                             return std::string(param.param.name);
                         });

// Follows the order of a human move: place the disc, turn the bracketed discs, then decide whether
// the game is over.
TEST(UpdateStatus, HumanFillingTheLastSquareEndsTheGameAndKeepsBoardFull) {
    Board board = BoardFrom(
        "*CHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH"
        "HHHHHHHH");
    // ApplyMove expects the disc to be on its square already. Here it replaces the mark on (0,0)
    // and brackets (0,1) against the human's disc on (0,2).
    board.cells[0] = CellHuman;
    board.ApplyMove(0, 0);
    board.UpdateStatus();
    // All 64 squares now hold human discs, so no empty square and no computer disc remain.
    EXPECT_EQ(board.gameOver, 1);
    EXPECT_EQ(board.boardFull, 0) << "still the value of the last marking";
    EXPECT_EQ(board.cells[1], CellHuman);
}

}  // namespace
