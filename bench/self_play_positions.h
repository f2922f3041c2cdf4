// Mid-game positions from seeded self-play, the same on every run.
#pragma once

#include <vector>

#include "rules/board_rules.h"

struct BenchPositions {
    // After a human move: the computer is to play and no square is marked.
    std::vector<Board> computerToMove;
    // After a computer move: the marking is due and no square is marked.
    std::vector<Board> markingDue;
};

// `count` games, each stopped somewhere between its 10th and 40th disc.
BenchPositions MakeSelfPlayPositions(int count);
