// The tests' one way of writing a position: 64 symbols, row by row from the
// top, '.' empty, 'H' human disc, 'C' computer disc, '*' legal-move mark.
// Written as eight adjacent literals, one row a line, a reader sees the board:
//   const Position kOpening =
//       "........"
//       "........"
//       "....*..."
//       "...HC*.."
//       "..*CH..."
//       "...*...."
//       "........"
//       "........";
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/board_rules.h"

using Position = const char*;

// A board with the given cells and all three flags 0. Throws
// std::invalid_argument unless the text is 64 known symbols.
Board BoardFrom(std::string_view position);

// The symbol of a cell code; codes outside 0..3 show as '?'.
char CellSymbol(std::int32_t cell);

// The cells as eight lines, one row a line.
std::string RowsText(const Board& board);
std::string RowsText(std::string_view position);

// The flags and the cells, for failure reports.
std::string Describe(const Board& board);

// Same position and flags, and the flags are compared as stored bytes.
bool SameBoard(const Board& a, const Board& b);

// The same board with every CellLegal square made CellEmpty.
Board WithoutMarks(const Board& board);
