// The rules and the computer's choice worked out again from scratch, written
// apart from rules/ and ai/ so the tests can judge the game's own board
// without trusting the code under test. Only the Board record and the cell
// codes are shared.
#pragma once

#include <array>

#include "board_text.h"

namespace reference {

using Squares = std::array<bool, 64>;  // indexed row * 8 + column

enum class Side { Human, Computer };

// Empty squares (CellEmpty or CellLegal) on which the side brackets at least
// one opposing disc along one of the eight lines.
Squares PlayableSquares(const Board& board, Side side);
bool HasMove(const Board& board, Side side);

// The position after `side` plays `square`, with every mark wiped.
Board Play(const Board& board, Side side, int square);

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
const wchar_t* ResultText(const Board& board);

// The opening position with the human's four marks and all flags 0.
bool IsOpening(const Board& board);

// The computer's score for playing `square`: its weight less the best
// non-negative weight among the human's replies in the resulting position.
int Evaluation(const Board& board, int square);

// The square the computer should choose (first best score in row-major
// order), or -1 when it has no move. Marked squares are not candidates.
int ComputerChoice(const Board& board);

}  // namespace reference
