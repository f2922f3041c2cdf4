// The game state and its rules: the Board record, the cell codes and the
// operations that put the opening position, apply a move, mark the human's
// playable squares and decide when the game is over. Knows no window.
#pragma once

#include <cstdint>

// Cell codes held in Board::cells.
inline constexpr std::int32_t CellEmpty = 0;
inline constexpr std::int32_t CellComputer = 1;
inline constexpr std::int32_t CellHuman = 2;
inline constexpr std::int32_t CellLegal = 3;  // empty, and the human may play here now

struct Board {
    std::uint8_t gameOver;       // 0 or 1; cleared only by Reset
    std::uint8_t boardFull;      // 0 or 1; written only by MarkHumanMoves and Reset
    std::uint8_t humanMustPass;  // 0 or 1; written only by MarkHumanMoves and Reset
    std::int32_t cells[64];      // row-major: cells[row * board_walk::kSide + column]

    // Rules (rules/).
    void Reset();
    void ApplyMove(std::int32_t row, std::int32_t column);
    void MarkHumanMoves();
    void UpdateStatus();

    // Computer player (ai/).
    void PlayComputerMove();
    std::int32_t EvaluateMove(std::int32_t row, std::int32_t column) const;
};
