// The computer player's data: the positional weight of every square and the
// scratch board on which a candidate move is tried. The member functions
// Board::PlayComputerMove and Board::EvaluateMove are declared with Board.
#pragma once

#include <cstdint>

#include "rules/board_rules.h"

// Positional value of each square, [row][column]. Symmetric under all eight
// reflections and rotations of the board.
inline constexpr std::int32_t kSquareWeights[8][8] = {
    {90, -60, 10, 10, 10, 10, -60, 90}, {-60, -80, 5, 5, 5, 5, -80, -60},
    {10, 5, 1, 1, 1, 1, 5, 10},         {10, 5, 1, 1, 1, 1, 5, 10},
    {10, 5, 1, 1, 1, 1, 5, 10},         {10, 5, 1, 1, 1, 1, 5, 10},
    {-60, -80, 5, 5, 5, 5, -80, -60},   {90, -60, 10, 10, 10, 10, -60, 90},
};

// Codes on the scratch board.
inline constexpr std::int32_t EvalComputer = -1;
inline constexpr std::int32_t EvalHuman = 1;
inline constexpr std::int32_t EvalEmpty = 0;

// Scratch board of the look-ahead, row-major. After an evaluation it holds the
// position the evaluated move would produce. Not reentrant.
extern std::int32_t g_evalBoard[64];
