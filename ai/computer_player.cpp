// The computer's turn: every legal square scored by its weight less the best
// weight the human could reach with a reply; the first best square is played.
#include "ai/computer_player.h"

#include "rules/board_walk.h"

std::int32_t g_evalBoard[64] = {};

namespace {

// More than a move can lose (its square's weight less the best reply's, at
// worst the lowest weight less the highest), so every candidate beats the
// zeroes of the squares that are not candidates.
constexpr std::int32_t kCandidateBase = 500;

}  // namespace

void Board::PlayComputerMove() {
    if (gameOver) {
        return;
    }
    // Stays set only if no computer disc is found below.
    gameOver = 1;
    std::int32_t scores[64] = {};
    bool found = false;
    for (std::int32_t row = 0; row < 8; ++row) {
        for (std::int32_t column = 0; column < 8; ++column) {
            const std::int32_t cell = cells[row * 8 + column];
            if (cell == CellComputer) {
                gameOver = 0;
            }
            if (cell == CellEmpty &&
                board_walk::CanPlayFrom(cells, row, column, CellComputer, CellHuman)) {
                found = true;
                scores[row * 8 + column] = kCandidateBase + EvaluateMove(row, column);
            }
        }
    }
    if (!found) {
        return;
    }

    std::int32_t bestScore = 0;
    std::int32_t bestIndex = 0;
    for (std::int32_t index = 0; index < 64; ++index) {
        if (scores[index] > bestScore) {
            bestScore = scores[index];
            bestIndex = index;
        }
    }
    const std::int32_t row = bestIndex / 8;
    const std::int32_t column = bestIndex % 8;
    cells[bestIndex] = CellComputer;
    ApplyMove(row, column);
    UpdateStatus();
}

std::int32_t Board::EvaluateMove(std::int32_t row, std::int32_t column) const {
    for (std::int32_t index = 0; index < 64; ++index) {
        const std::int32_t cell = cells[index];
        g_evalBoard[index] = cell == CellComputer ? EvalComputer
                             : cell == CellHuman  ? EvalHuman
                                                  : EvalEmpty;
    }
    g_evalBoard[row * 8 + column] = EvalComputer;
    board_walk::TurnBracketedRuns(g_evalBoard, row, column, EvalComputer, EvalHuman);

    // Replies on squares of negative weight count as no reply at all.
    std::int32_t bestReply = 0;
    for (std::int32_t r = 0; r < 8; ++r) {
        for (std::int32_t c = 0; c < 8; ++c) {
            if (g_evalBoard[r * 8 + c] != EvalEmpty || kSquareWeights[r][c] <= bestReply) {
                continue;
            }
            if (board_walk::CanPlayFrom(g_evalBoard, r, c, EvalHuman, EvalComputer)) {
                bestReply = kSquareWeights[r][c];
            }
        }
    }
    return kSquareWeights[row][column] - bestReply;
}
