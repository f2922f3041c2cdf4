// Marking the human's playable squares and deciding when the game is over.
#include "rules/board_rules.h"

#include "rules/board_walk.h"

using board_walk::BracketedRunLength;
using board_walk::kDirectionSteps;
using board_walk::Step;

// Marks left from an earlier position must be cleared first, as ApplyMove does: a square still
// holding CellLegal is skipped and clears neither flag.
void Board::MarkHumanMoves() {
    // Both flags start set. An empty square clears the first, a playable one the second.
    boardFull = 1;
    humanMustPass = 1;
    for (std::int32_t row = 0; row < 8; ++row) {
        for (std::int32_t column = 0; column < 8; ++column) {
            std::int32_t& cell = cells[row * 8 + column];
            if (cell != CellEmpty) {
                continue;
            }
            boardFull = 0;
            for (const Step step : kDirectionSteps) {
                if (BracketedRunLength(cells, row, column, step, CellHuman, CellComputer) > 0) {
                    // Marking during the scan doesn't disturb later walks, because CellLegal ends
                    // a walk just as CellEmpty does.
                    cell = CellLegal;
                    humanMustPass = 0;
                }
            }
        }
    }
    // This must follow the marking, as it counts the marks.
    UpdateStatus();
}

void Board::UpdateStatus() {
    std::int32_t emptyCount = 0;
    std::int32_t computerCount = 0;
    std::int32_t humanCount = 0;
    std::int32_t markCount = 0;
    for (const std::int32_t cell : cells) {
        if (cell == CellEmpty) {
            ++emptyCount;
        } else if (cell == CellComputer) {
            ++computerCount;
        } else if (cell == CellHuman) {
            ++humanCount;
        } else {
            ++markCount;
        }
    }

    bool computerCanMove = false;
    bool humanCanMove = false;
    for (std::int32_t row = 0; row < 8; ++row) {
        for (std::int32_t column = 0; column < 8; ++column) {
            // Marked squares are skipped too, so after MarkHumanMoves the human's moves show up in
            // markCount and not in humanCanMove.
            if (cells[row * 8 + column] != CellEmpty) {
                continue;
            }
            for (const Step step : kDirectionSteps) {
                if (BracketedRunLength(cells, row, column, step, CellComputer, CellHuman) > 0) {
                    computerCanMove = true;
                }
                if (BracketedRunLength(cells, row, column, step, CellHuman, CellComputer) > 0) {
                    humanCanMove = true;
                }
            }
        }
    }

    // A side without discs has nothing to close a run with, so the game ends even with squares
    // left.
    if (emptyCount + markCount == 0 || computerCount == 0 || humanCount == 0) {
        gameOver = 1;
    }
    // Marks are moves the human still has, so they keep the game open.
    if (!computerCanMove && !humanCanMove && markCount == 0) {
        gameOver = 1;
    }
}
