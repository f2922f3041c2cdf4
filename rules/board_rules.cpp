// Opening position and completing a move.
#include "rules/board_rules.h"

#include "rules/board_walk.h"

void Board::Reset() {
    gameOver = 0;
    boardFull = 0;
    humanMustPass = 0;
    for (std::int32_t& cell : cells) {
        cell = CellEmpty;
    }
    cells[3 * 8 + 3] = CellHuman;
    cells[4 * 8 + 4] = CellHuman;
    cells[4 * 8 + 3] = CellComputer;
    cells[3 * 8 + 4] = CellComputer;
    // The human's four first moves, so the board is ready without a marking.
    cells[5 * 8 + 3] = CellLegal;
    cells[4 * 8 + 2] = CellLegal;
    cells[3 * 8 + 5] = CellLegal;
    cells[2 * 8 + 4] = CellLegal;
}

void Board::ApplyMove(std::int32_t row, std::int32_t column) {
    const bool humanMoved = cells[row * 8 + column] == CellHuman;
    const std::int32_t own = humanMoved ? CellHuman : CellComputer;
    const std::int32_t opponent = humanMoved ? CellComputer : CellHuman;
    board_walk::TurnBracketedRuns(cells, row, column, own, opponent);

    // The marks belonged to the position before this move.
    for (std::int32_t& cell : cells) {
        if (cell == CellLegal) {
            cell = CellEmpty;
        }
    }
}
