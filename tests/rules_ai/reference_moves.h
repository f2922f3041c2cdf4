// A small move generator of the tests' own, written apart from the code under
// test, to check its marks and its game-over decisions.
#pragma once

#include <array>
#include <cstdint>

#include "rules/board_rules.h"

enum class Side { Human, Computer };

// Squares (row * 8 + column) on which `side` may play: empty or marked, and
// bracketing at least one opponent disc along a line.
std::array<bool, 64> ReferencePlayableSquares(const Board& board, Side side);

bool ReferenceHasMove(const Board& board, Side side);

// The position after `side` plays `square`, with every mark wiped.
Board ReferencePlay(const Board& board, Side side, int square);

int CountCode(const Board& board, std::int32_t code);

// The computer's score for playing `square`: its weight less the best
// non-negative weight among the human's replies in the resulting position.
int ReferenceEvaluation(const Board& board, int square);

// The square the computer should choose (first best score in row-major
// order), or -1 when it has no move. Marked squares are not candidates.
int ReferenceComputerChoice(const Board& board);
