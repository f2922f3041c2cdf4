// Positions written as eight rows of eight characters:
// '.' empty, 'H' human disc, 'C' computer disc, '*' legal-move mark.
#pragma once

#include <array>
#include <string>

#include "rules/board_rules.h"

using BoardRows = std::array<const char*, 8>;

// A board with the given cells and all three flags 0.
Board BoardFromRows(const BoardRows& rows);

// The cells as eight lines, one row a line; codes outside 0..3 show as '?'.
std::string RowsText(const Board& board);

// Same position and flags, and the flags are compared as stored bytes.
bool SameBoard(const Board& a, const Board& b);
