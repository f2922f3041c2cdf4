/*
 * Counts move paths by recursion, using the board's own marking and move code. MarkHumanMoves
 * works for one side only, so SwapSides exchanges the colours after each ply and the side to move
 * is always the human.
 */
#include "perft.h"

#include "board_text.h"

namespace {

// The other side to move: it then plays the CellHuman discs.
Board SwapSides(const Board& board) {
    Board swapped = board;
    for (std::int32_t& cell : swapped.cells) {
        if (cell == CellHuman) {
            cell = CellComputer;
        } else if (cell == CellComputer) {
            cell = CellHuman;
        }
    }
    return swapped;
}

}  // namespace

std::uint64_t CountMovePaths(const Board& position, int depth) {
    if (depth == 0) {
        return 1;
    }
    Board marked = position;
    marked.MarkHumanMoves();
    if (marked.humanMustPass) {
        const Board other = SwapSides(position);
        Board otherMarked = other;
        otherMarked.MarkHumanMoves();
        if (otherMarked.humanMustPass) {
            return 1;  // neither side can move: the game is over
        }
        // The pass uses up a ply but leaves the discs alone.
        return CountMovePaths(other, depth - 1);
    }
    std::uint64_t paths = 0;
    for (int square = 0; square < 64; ++square) {
        if (marked.cells[square] != CellLegal) {
            continue;
        }
        // On the last ply each marked square is one path, so nothing needs playing.
        if (depth == 1) {
            ++paths;
            continue;
        }
        Board child = marked;
        child.cells[square] = CellHuman;
        // Also wipes the other marks, as the next call expects.
        child.ApplyMove(square / 8, square % 8);
        paths += CountMovePaths(SwapSides(child), depth - 1);
    }
    return paths;
}

Board OpeningPosition() {
    Board board{};
    board.Reset();
    return WithoutMarks(board);
}
