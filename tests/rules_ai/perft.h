// Counting move paths from a position with the board's own operations.
#pragma once

#include <cstdint>

#include "rules/board_rules.h"

// Paths of `depth` plies from `position`, whose side to move plays the
// CellHuman discs and which carries no marks. A forced pass is one ply; a
// position where neither side can move ends its path early as a leaf.
std::uint64_t CountMovePaths(const Board& position, int depth);

// The opening position without its marks, human to move.
Board OpeningPosition();
