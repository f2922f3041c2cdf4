// Whole games against the computer, stepped the way the game window steps
// them, with every position checked against the tests' own reference rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board_text.h"
#include "reference_rules.h"

namespace {

using reference::Side;

// The flags are bytes and could hold other values, while the comparisons further down expect
// exactly 0 or 1.
bool ValidFlag(std::uint8_t flag) {
    return flag == 0 || flag == 1;
}

// Checks what must hold after every step. `justMarked` is true after a
// marking (or Reset), when the marks and the two marking flags describe the
// position; otherwise the last move has wiped every mark.
void ExpectConsistent(const Board& board, bool justMarked, const std::string& where) {
    // Adds the step and a drawing of the board to any failure reported from here on.
    SCOPED_TRACE(where + "\n" + RowsText(board));
    for (const std::int32_t cell : board.cells) {
        // The reference rules below know only these four codes, so a stray value stops the check
        // here. ASSERT leaves this function only; the game itself goes on.
        ASSERT_TRUE(cell == CellEmpty || cell == CellComputer || cell == CellHuman ||
                    cell == CellLegal)
            << cell;
    }
    ASSERT_TRUE(ValidFlag(board.gameOver));
    ASSERT_TRUE(ValidFlag(board.boardFull));
    ASSERT_TRUE(ValidFlag(board.humanMustPass));

    // The reference judges the bare position, so that the marks being checked cannot influence the
    // answer.
    const Board position = WithoutMarks(board);
    const reference::Squares humanSquares = reference::PlayableSquares(position, Side::Human);
    const bool humanCanMove = reference::HasMove(position, Side::Human);
    const bool computerCanMove = reference::HasMove(position, Side::Computer);
    const reference::Counts counts = reference::CountCells(position);
    const int empties = counts.empty;
    // Play goes on only while both colours are present, a square is free and at least one side can
    // move.
    const bool open =
        counts.human > 0 && counts.computer > 0 && empties > 0 && (humanCanMove || computerCanMove);
    EXPECT_EQ(board.gameOver, open ? 0 : 1);

    for (int square = 0; square < 64; ++square) {
        const bool marked = board.cells[square] == CellLegal;
        // With justMarked false the right-hand side is false for every square, so a single
        // leftover mark fails.
        EXPECT_EQ(marked, justMarked && humanSquares[square]) << "square " << square;
    }
    // Only a marking writes these two flags. After a move they still describe the previous
    // position and are not compared.
    if (justMarked) {
        EXPECT_EQ(board.humanMustPass, humanCanMove ? 0 : 1);
        EXPECT_EQ(board.boardFull, empties == 0 ? 1 : 0);
    }
}

using ChooseSquare = int (*)(const std::vector<int>& marked, std::mt19937& random);

// The squares are collected in ascending order, so this is the topmost and then leftmost mark.
// PlayGame stops before calling it with an empty list.
int FirstMarked(const std::vector<int>& marked, std::mt19937&) {
    return marked.front();
}
int LastMarked(const std::vector<int>& marked, std::mt19937&) {
    return marked.back();
}
int RandomMarked(const std::vector<int>& marked, std::mt19937& random) {
    // The standard fixes the output of mt19937 for a given seed, so with a plain remainder a seed
    // gives the same choices everywhere; library distributions may differ.
    return marked[random() % marked.size()];
}

// `moves` counts the discs placed by both sides, which is what the final disc count is checked
// against.
struct GameSummary {
    int moves = 0;
    int humanPasses = 0;
    int computerPasses = 0;
};

// The computer's reply as the timer runs it: its turn, then the marking.
void ComputerReply(Board& board, GameSummary& summary, const std::string& where) {
    // Kept because the expected result must be derived from the position before the computer
    // plays.
    const Board before = board;
    const int choice = reference::ComputerChoice(before);
    board.PlayComputerMove();
    // The computer must stand still when the game is over or when it has no square. The one change
    // allowed then is gameOver, if it has no disc left.
    if (before.gameOver || choice < 0) {
        Board expected = before;
        if (!before.gameOver && reference::CountCells(before).computer == 0) {
            expected.gameOver = 1;
        }
        EXPECT_TRUE(SameBoard(board, expected)) << where << ": the computer must not move";
        // A call after the end of the game is not a pass.
        if (!before.gameOver) {
            ++summary.computerPasses;
        }
    } else {
        const Board expected = reference::Play(before, Side::Computer, choice);
        EXPECT_EQ(RowsText(board), RowsText(expected))
            << where << ": computer should play " << choice / 8 << "," << choice % 8;
        ++summary.moves;
    }
    ExpectConsistent(board, false, where + ", after the computer's turn");
    // The marking follows whether or not the computer moved, and its humanMustPass decides who
    // goes next.
    board.MarkHumanMoves();
    ExpectConsistent(board, true, where + ", after the marking");
}

GameSummary PlayGame(ChooseSquare choose, unsigned seed) {
    std::mt19937 random(seed);
    GameSummary summary;
    Board board{};
    board.Reset();
    ExpectConsistent(board, true, "opening");

    // Each turn places a human disc and only 60 squares are free at the start, so 100 is reached
    // only if play is stuck.
    for (int turn = 0; turn < 100 && !board.gameOver; ++turn) {
        const std::string where = "turn " + std::to_string(turn);
        std::vector<int> marked;
        for (int square = 0; square < 64; ++square) {
            if (board.cells[square] == CellLegal) {
                marked.push_back(square);
            }
        }
        // The pass loop below ends only when the human can move or the game is over, so an empty
        // list here is an error.
        if (marked.empty()) {
            ADD_FAILURE() << where << ": the human is to move but nothing is marked";
            return summary;
        }
        const int square = choose(marked, random);
        // Worked out before the disc is placed, while the chosen square is still free.
        const Board expected = reference::Play(board, Side::Human, square);
        board.cells[square] = CellHuman;
        board.ApplyMove(square / 8, square % 8);
        board.UpdateStatus();
        ++summary.moves;
        EXPECT_EQ(RowsText(board), RowsText(expected)) << where;
        ExpectConsistent(board, false, where + ", after the human's move");

        // The reply timer fires whatever the human's move decided.
        ComputerReply(board, summary, where);
        for (int pass = 0; board.humanMustPass && !board.gameOver; ++pass) {
            // More passes in a row than there are squares means that the computer is no longer
            // placing discs.
            if (pass > 64) {
                ADD_FAILURE() << where << ": the human passes for ever";
                return summary;
            }
            ++summary.humanPasses;
            ComputerReply(board, summary, where + ", pass " + std::to_string(pass));
        }
    }
    EXPECT_EQ(board.gameOver, 1) << "the game did not end";
    // The opening fills 4 of the 64 squares, which leaves 60. Turning a disc changes its colour
    // but not the number of discs, so the total must be 4 plus the moves.
    EXPECT_LE(summary.moves, 60);
    const reference::Counts counts = reference::CountCells(board);
    EXPECT_EQ(counts.human + counts.computer, 4 + summary.moves);
    return summary;
}

TEST(WholeGame, HumanAlwaysPlaysTheFirstMarkedSquare) {
    const GameSummary summary = PlayGame(FirstMarked, 0);
    EXPECT_GT(summary.moves, 0);
}

TEST(WholeGame, HumanAlwaysPlaysTheLastMarkedSquare) {
    const GameSummary summary = PlayGame(LastMarked, 0);
    EXPECT_GT(summary.moves, 0);
}

TEST(WholeGame, HumanPlaysRandomMarkedSquares) {
    int humanPasses = 0;
    int computerPasses = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        // Names the seed in a failure, so that the game can be repeated.
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GameSummary summary = PlayGame(RandomMarked, seed);
        humanPasses += summary.humanPasses;
        computerPasses += summary.computerPasses;
        if (HasFatalFailure() || HasNonfatalFailure()) {
            break;  // one failing game says enough
        }
    }
    // These seeds are known to reach both kinds of pass; without them the
    // checks above would not have covered the pass paths.
    EXPECT_GT(humanPasses, 0);
    EXPECT_GT(computerPasses, 0);
}

}  // namespace
