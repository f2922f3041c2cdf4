// The computer's choice of move and its evaluation.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "ai/computer_player.h"
#include "board_text.h"
#include "reference_rules.h"

namespace {

// Swapping row and column and mirroring both ways generate all eight symmetries of the board, so
// each value pinned below also holds for its images: -60 at [0][1] fixes [1][0], [0][6] and [7][1]
// as well.
TEST(SquareWeights, SameUnderEveryReflection) {
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(kSquareWeights[r][c], kSquareWeights[c][r]);
            EXPECT_EQ(kSquareWeights[r][c], kSquareWeights[7 - r][c]);
            EXPECT_EQ(kSquareWeights[r][c], kSquareWeights[r][7 - c]);
        }
    }
    EXPECT_EQ(kSquareWeights[0][0], 90);
    EXPECT_EQ(kSquareWeights[0][1], -60);
    EXPECT_EQ(kSquareWeights[1][1], -80);
    EXPECT_EQ(kSquareWeights[0][2], 10);
    EXPECT_EQ(kSquareWeights[1][2], 5);
    EXPECT_EQ(kSquareWeights[2][2], 1);
}

// gameOver is the flag the turn starts with. GameAlreadyOver has the cells of OpeningWithItsMarks,
// where the computer has four moves, so only the flag holds the turn back. NoHumanDisc starts at 0
// and must stay there: a turn without a move does not end the game just because the human has no
// disc.
struct UnchangedCase {
    const char* name;
    Position cells;
    std::uint8_t gameOver;
};

// Turns that must leave cells and flags exactly as they were.
const UnchangedCase kUnchangedCases[] = {
    {"GameAlreadyOver",
     "........"
     "........"
     "....*..."
     "...HC*.."
     "..*CH..."
     "...*...."
     "........"
     "........",
     1},
    {"NoHumanDisc",
     "........"
     "........"
     "..CC...."
     "........"
     "........"
     "........"
     "........"
     "........",
     0},
    {"DiscsFarApart",
     "C......."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     ".......H",
     0},
    {"MarkIsNoCandidate",
     "........"
     "........"
     "........"
     "..*HC..."
     "........"
     "........"
     "........"
     "........",
     0},
    {"MarkEndsTheWalk",
     "........"
     "........"
     "........"
     "..H*HC.."
     "........"
     "........"
     "........"
     "........",
     0},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnchangedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnchangedTurn : public testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedTurn, PlaysNothingAndCallsNothing) {
    Board board = BoardFrom(GetParam().cells);
    board.gameOver = GetParam().gameOver;
    board.boardFull = 1;  // no status run may touch these
    board.humanMustPass = 1;
    // Copied after the flags are set, so that a cleared flag counts as a difference too. RowsText
    // shows cells only, so equal-looking output in a failure means a flag changed.
    const Board before = board;
    board.PlayComputerMove();
    EXPECT_TRUE(SameBoard(board, before)) << RowsText(board);
}

INSTANTIATE_TEST_SUITE_P(Positions, UnchangedTurn, testing::ValuesIn(kUnchangedCases),
                         [](const testing::TestParamInfo<UnchangedCase>& param) {
                             // GoogleTest builds the test's name from this, so each case name must
                             // be unique and made of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

TEST(PlayComputerMove, WithoutComputerDiscsEndsTheGameAndPlaysNothing) {
    Board board = BoardFrom(
        "........"
        "........"
        "...HH..."
        "...H...."
        "........"
        "........"
        "........"
        "........");
    // The two flags start with opposite values, so a turn that sets or clears both of them is
    // caught either way. Only gameOver may change here.
    board.boardFull = 0;
    board.humanMustPass = 1;
    Board expected = board;
    expected.gameOver = 1;
    board.PlayComputerMove();
    EXPECT_TRUE(SameBoard(board, expected)) << RowsText(board);
}

struct Candidate {
    int row;
    int column;
    // The weight of the square minus the weight of the human's best reply to it; a reply of
    // negative weight takes nothing off.
    std::int32_t evaluation;
};

// The position in after is reached by the best candidate, and among equals by the first in row
// order: in EqualCorners both corners score 90 - 1 = 89, and (0, 0) is played, not (0, 7).
struct WorkedExample {
    const char* name;
    Position before;
    std::vector<Candidate> candidates;  // every legal computer square
    Position after;
};

// In LookAheadAgainstACorner, (2, 7) has the higher weight, 10, but lets the human take (7, 0)
// over (6, 1): 10 - 90 = -80. The quieter (4, 3) gives 1 - 1 = 0 and wins. In
// ReplyOfNegativeWeightCountsAsNone, (0, 5) leaves the human only (1, 1) with weight -80; the
// result must stay 10 and not become 10 + 80 = 90.
const WorkedExample kWorkedExamples[] = {
    {"ThreeWayTie",
     "........"
     "........"
     "....H..."
     "...HH..."
     "...CH..."
     "........"
     "........"
     "........",
     {{2, 3, -4}, {2, 5, -4}, {4, 5, -4}},
     "........"
     "........"
     "...CH..."
     "...CH..."
     "...CH..."
     "........"
     "........"
     "........"},
    {"LookAheadAgainstACorner",
     "........"
     "....C..."
     "........"
     "......H."
     ".....C.."
     "..H....."
     ".C......"
     "........",
     {{2, 7, -80}, {4, 3, 0}},
     "........"
     "....C..."
     "........"
     "......H."
     "...C.C.."
     "..C....."
     ".C......"
     "........"},
    {"ReplyOfNegativeWeightCountsAsNone",
     "...CH..."
     "..CH...."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........",
     {{0, 5, 10}, {1, 4, -5}, {2, 3, -9}},
     "...CCC.."
     "..CH...."
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"EqualCorners",
     "........"
     ".H....H."
     "..C..C.."
     "........"
     "........"
     "........"
     "........"
     "........",
     {{0, 0, 89}, {0, 7, 89}},
     "C......."
     ".C....H."
     "..C..C.."
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"OpeningWithItsMarks",
     "........"
     "........"
     "....*..."
     "...HC*.."
     "..*CH..."
     "...*...."
     "........"
     "........",
     {{2, 3, 0}, {3, 2, 0}, {4, 5, 0}, {5, 4, 0}},
     "........"
     "........"
     "...C...."
     "...CC..."
     "...CH..."
     "........"
     "........"
     "........"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WorkedExample& c, std::ostream* os) {
    *os << c.name;
}

class WorkedExamples : public testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, EvaluatesEveryCandidateAndPlaysTheFirstBest) {
    const WorkedExample& example = GetParam();
    const Board before = BoardFrom(example.before);

    // The candidates are exactly the listed squares.
    const reference::Squares playable =
        reference::PlayableSquares(before, reference::Side::Computer);
    std::array<bool, 64> listed{};
    for (const Candidate& candidate : example.candidates) {
        listed[candidate.row * 8 + candidate.column] = true;
    }
    for (int square = 0; square < 64; ++square) {
        // The computer may move only to a cell that is CellEmpty, so a marked square is dropped
        // even if the reference calls it playable. Comparing all 64 squares also catches a legal
        // move that an example forgot to list.
        EXPECT_EQ(playable[square] && before.cells[square] == CellEmpty, listed[square])
            << "square " << square;
    }

    for (const Candidate& candidate : example.candidates) {
        EXPECT_EQ(before.EvaluateMove(candidate.row, candidate.column), candidate.evaluation)
            << "(" << candidate.row << ", " << candidate.column << ")";
    }

    // The turn leaves the two marking flags alone, whatever they hold.
    Board board = before;
    board.boardFull = 1;
    board.humanMustPass = 1;
    board.PlayComputerMove();
    // The expected rows of OpeningWithItsMarks hold no '*', so this also checks that playing a
    // move wipes the human's old marks.
    EXPECT_EQ(RowsText(board), RowsText(BoardFrom(example.after)));
    // In every example both sides keep a disc and empty squares remain, so the status run must not
    // end the game.
    EXPECT_EQ(board.gameOver, 0);
    EXPECT_EQ(board.boardFull, 1);
    EXPECT_EQ(board.humanMustPass, 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, WorkedExamples, testing::ValuesIn(kWorkedExamples),
                         [](const testing::TestParamInfo<WorkedExample>& param) {
                             return std::string(param.param.name);
                         });

TEST(PlayComputerMove, StatusRunsAfterTheMove) {
    // Taking the human's last disc, and filling the last empty square.
    struct Case {
        Position before;
        Position after;
    };
    const Case cases[] = {
        {"CH......"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........",
         "CCC....."
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"},
        {"CH.HHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH",
         "CCCHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"
         "HHHHHHHH"},
    };
    // Both turns play (0, 2) and take (0, 1). The first leaves the human without a disc, the
    // second leaves no empty square, and gameOver must already be 1 when PlayComputerMove returns.
    for (const Case& c : cases) {
        Board board = BoardFrom(c.before);
        board.PlayComputerMove();
        EXPECT_EQ(RowsText(board), RowsText(BoardFrom(c.after)));
        EXPECT_EQ(board.gameOver, 1);
        EXPECT_EQ(board.boardFull, 0) << "only a marking sets it";
    }
}

TEST(EvaluateMove, LeavesTheMovedPositionOnTheScratchBoardAndTheBoardAlone) {
    const Board board = BoardFrom(
        "........"
        "........"
        "....H..."
        "...HH..."
        "........"
        "........"
        "........"
        "........");
    Board withComputer = board;
    // These two discs complete the ThreeWayTie position: the computer's only disc at (4, 3) makes
    // (2, 3) legal by bracketing (3, 3).
    withComputer.cells[4 * 8 + 3] = CellComputer;
    withComputer.cells[4 * 8 + 4] = CellHuman;
    // Scratch entries from an earlier evaluation must not carry over.
    for (std::int32_t& entry : g_evalBoard) {
        entry = 7;
    }
    const Board before = withComputer;
    // (2, 3) weighs 1 and the human's best reply is (1, 2) with 5, which takes (2, 3) along the
    // diagonal to (3, 4): 1 - 5 = -4.
    EXPECT_EQ(withComputer.EvaluateMove(2, 3), -4);
    EXPECT_TRUE(SameBoard(withComputer, before));

    // The scratch board uses its own codes: -1 for the computer, 1 for the human, 0 for empty. It
    // must show the board right after the computer's move, with (3, 3) turned over and no trace of
    // the replies that were weighed.
    std::int32_t expected[64] = {};
    for (const int square : {2 * 8 + 3, 3 * 8 + 3, 4 * 8 + 3}) {
        expected[square] = -1;
    }
    for (const int square : {2 * 8 + 4, 3 * 8 + 4, 4 * 8 + 4}) {
        expected[square] = 1;
    }
    for (int square = 0; square < 64; ++square) {
        EXPECT_EQ(g_evalBoard[square], expected[square]) << "square " << square;
    }
}

TEST(EvaluateMove, MarksCountAsEmptyForTheHumansReplies) {
    // After the computer takes (5,5) the human's only reply is the marked
    // (2,2), bracketing three discs up to (6,6): weight 1 - 1.
    const Position withAndWithoutTheMark[] = {
        "........"
        "........"
        "..*....."
        "...C...."
        "....H..."
        "........"
        "......H."
        "........",
        "........"
        "........"
        "........"
        "...C...."
        "....H..."
        "........"
        "......H."
        "........",
    };
    // Both positions must evaluate alike. If the mark blocked (2, 2), the human would have no
    // reply and the first would give 1 instead of 0. This differs from the computer's own choice
    // of squares, where a mark rules a square out.
    for (const Position position : withAndWithoutTheMark) {
        const Board board = BoardFrom(position);
        EXPECT_EQ(board.EvaluateMove(5, 5), 0) << RowsText(board);
        // The mark reaches the scratch board as plain empty, and the disc at (4, 4) is the
        // computer's there after the capture.
        EXPECT_EQ(g_evalBoard[2 * 8 + 2], 0);
        EXPECT_EQ(g_evalBoard[4 * 8 + 4], -1);
    }
}

}  // namespace
