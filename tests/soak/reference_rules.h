// The rules worked out again from scratch, so the soak can judge the game's
// own board without trusting the code under test.
#pragma once

#include <array>
#include <cstdint>

#include "rules/board_rules.h"

namespace soak {

using Squares = std::array<bool, 64>;

enum class Side { Human, Computer };

// Empty squares (CellEmpty or CellLegal) on which the side brackets at least
// one opposing disc along one of the eight lines.
Squares PlayableSquares(const Board& board, Side side);
bool CanMove(const Board& board, Side side);

struct Counts {
    int human = 0;
    int computer = 0;
    int empty = 0;  // CellEmpty and CellLegal
    int marks = 0;  // CellLegal only
};
Counts CountCells(const Board& board);

// No empty square, or a side without discs, or neither side can move.
bool IsFinished(const Board& board);

// The text of the result box for a finished position: the counts decide;
// a side without discs loses.
const wchar_t* ExpectedResult(const Board& board);

// The position Board::Reset puts, checked square by square.
bool IsOpeningPosition(const Board& board);

}  // namespace soak
