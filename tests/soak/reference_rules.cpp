/*
 * Judges a position from its 64 cells: where a side may play, how many discs stand, whether the
 * game is over and which result text fits. Two scans carry the work: Brackets walks outward from
 * one square, and CountCells tallies the whole board. IsFinished combines both and ignores the
 * board's own flags, which only IsOpeningPosition reads. Nothing here changes a board or keeps
 * state, so calls may come in any order.
 */
#include "reference_rules.h"

namespace soak {
namespace {

bool IsDisc(std::int32_t cell) {
    return cell == CellHuman || cell == CellComputer;
}

// The starting square itself is not examined, so the caller must rule out an occupied one, as
// PlayableSquares does.
bool Brackets(const Board& board, int row, int column, std::int32_t own, std::int32_t opponent) {
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) {
                continue;
            }
            int r = row + dr;
            int c = column + dc;
            int passed = 0;
            // The bounds come before the read, because column 8 would otherwise index the first
            // square of the next row.
            while (r >= 0 && r < 8 && c >= 0 && c < 8 && board.cells[r * 8 + c] == opponent) {
                ++passed;
                r += dr;
                c += dc;
            }
            // A run counts only if it holds an opposing disc and ends on an own one, not at the
            // edge or a gap. In the opening, the human on square 20 going down passes 28
            // (computer) and stops at 36 (human), so passed is 1 and the square is playable.
            if (passed > 0 && r >= 0 && r < 8 && c >= 0 && c < 8 && board.cells[r * 8 + c] == own) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Squares PlayableSquares(const Board& board, Side side) {
    const std::int32_t own = side == Side::Human ? CellHuman : CellComputer;
    const std::int32_t opponent = side == Side::Human ? CellComputer : CellHuman;
    Squares playable{};
    for (int i = 0; i < 64; ++i) {
        playable[i] = !IsDisc(board.cells[i]) && Brackets(board, i / 8, i % 8, own, opponent);
    }
    return playable;
}

bool CanMove(const Board& board, Side side) {
    for (bool playable : PlayableSquares(board, side)) {
        if (playable) {
            return true;
        }
    }
    return false;
}

Counts CountCells(const Board& board) {
    Counts counts;
    for (std::int32_t cell : board.cells) {
        counts.human += cell == CellHuman ? 1 : 0;
        counts.computer += cell == CellComputer ? 1 : 0;
        // Any code that is not a disc counts as empty, so human, computer and empty always add up
        // to 64, and marks are a part of empty.
        counts.empty += IsDisc(cell) ? 0 : 1;
        counts.marks += cell == CellLegal ? 1 : 0;
    }
    return counts;
}

bool IsFinished(const Board& board) {
    const Counts counts = CountCells(board);
    // The move searches run only when the counts have not already settled the question.
    return counts.empty == 0 || counts.human == 0 || counts.computer == 0 ||
           (!CanMove(board, Side::Human) && !CanMove(board, Side::Computer));
}

const wchar_t* ExpectedResult(const Board& board) {
    const Counts counts = CountCells(board);
    if (counts.human > counts.computer) {
        return L"You Win!";
    }
    return counts.human == counts.computer ? L"Draw!" : L"You Lose!";
}

bool IsOpeningPosition(const Board& board) {
    for (int i = 0; i < 64; ++i) {
        std::int32_t expected = CellEmpty;
        // Squares are numbered row * 8 + column, so 27 is row 3, column 3. The marks expected
        // below are the human's four first moves, so a board without them does not pass.
        if (i == 27 || i == 36) {
            expected = CellHuman;
        } else if (i == 28 || i == 35) {
            expected = CellComputer;
        } else if (i == 20 || i == 29 || i == 34 || i == 43) {
            expected = CellLegal;
        }
        if (board.cells[i] != expected) {
            return false;
        }
    }
    return board.gameOver == 0 && board.boardFull == 0 && board.humanMustPass == 0;
}

}  // namespace soak
