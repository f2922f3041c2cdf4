/*
 * Plays seeded games of random human moves against the computer and saves the board just before
 * and just after the reply that brings a game to its disc target. The two vectors grow together,
 * so the same index in both belongs to the same game. A game that stops without such a reply adds
 * nothing, and the next seed is tried.
 */
#include "self_play_positions.h"

#include <cstdint>
#include <random>

namespace {

int CountDiscs(const Board& board) {
    int discs = 0;
    for (const std::int32_t cell : board.cells) {
        discs += (cell == CellHuman || cell == CellComputer) ? 1 : 0;
    }
    return discs;
}

// A human move on a random marked square; false when nothing is marked.
bool PlayRandomHumanMove(Board& board, std::mt19937& random) {
    int marked[64];
    int count = 0;
    for (int square = 0; square < 64; ++square) {
        if (board.cells[square] == CellLegal) {
            marked[count++] = square;
        }
    }
    if (count == 0) {
        return false;
    }
    const int square = marked[random() % static_cast<unsigned>(count)];
    board.cells[square] = CellHuman;
    board.ApplyMove(square / 8, square % 8);
    board.UpdateStatus();
    return true;
}

}  // namespace

BenchPositions MakeSelfPlayPositions(int count) {
    BenchPositions positions;
    for (int game = 0; positions.computerToMove.size() < static_cast<std::size_t>(count); ++game) {
        std::mt19937 random(1000u + static_cast<unsigned>(game));
        // The remainder is 0 to 30, so the target runs from 10 to 40 discs.
        const int stopAt = 10 + static_cast<int>(random() % 31u);
        Board board{};
        board.Reset();
        while (!board.gameOver && CountDiscs(board) < stopAt) {
            if (!PlayRandomHumanMove(board, random)) {
                break;
            }
            if (board.gameOver) {
                break;
            }
            const Board beforeReply = board;
            board.PlayComputerMove();
            if (CountDiscs(board) >= stopAt) {
                positions.computerToMove.push_back(beforeReply);
                positions.markingDue.push_back(board);
                break;
            }
            // The next random human move picks from these marks and gives up without them.
            board.MarkHumanMoves();
            // A reply made here may also reach the target; the game then ends unsaved.
            while (board.humanMustPass && !board.gameOver) {
                board.PlayComputerMove();
                board.MarkHumanMoves();
            }
        }
    }
    return positions;
}
