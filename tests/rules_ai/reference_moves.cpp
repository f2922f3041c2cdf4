/*
 * Works out moves, positions and the computer's choice by walking lines on the board,
 * independently of the rules under test. FlipsInDirection is the base: a square is playable when
 * some direction flips at least one disc, and playing it turns those same discs. The evaluation
 * plays a square and then looks at the human's replies; the choice compares these scores over all
 * candidates. Input boards are never changed, as each result is a new value.
 */
#include "reference_moves.h"

namespace {

// Both tables are read with the same index, so their order must stay in step: d = 0 is up and
// left, d = 7 down and right.
constexpr int kRowSteps[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kColumnSteps[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

std::int32_t OwnCode(Side side) {
    return side == Side::Human ? CellHuman : CellComputer;
}
std::int32_t OtherCode(Side side) {
    return side == Side::Human ? CellComputer : CellHuman;
}

// A mark is only a note on an empty square, so it neither blocks a move nor closes a line.
bool IsEmpty(std::int32_t code) {
    return code == CellEmpty || code == CellLegal;
}

// How many opponent discs lie between `square` and the nearest own disc in
// direction d, or 0 when no own disc closes the line.
int FlipsInDirection(const Board& board, Side side, int square, int d) {
    int row = square / 8 + kRowSteps[d];
    int column = square % 8 + kColumnSteps[d];
    int passed = 0;
    // Row and column are checked separately, so a step right from column 7 ends the walk instead
    // of wrapping into the next row.
    for (; row >= 0 && row < 8 && column >= 0 && column < 8;
         row += kRowSteps[d], column += kColumnSteps[d]) {
        const std::int32_t code = board.cells[row * 8 + column];
        if (code == OtherCode(side)) {
            ++passed;
            continue;
        }
        // An own disc right next to the square also gives 0, because nothing has been passed yet.
        return code == OwnCode(side) ? passed : 0;
    }
    return 0;
}

}  // namespace

std::array<bool, 64> ReferencePlayableSquares(const Board& board, Side side) {
    std::array<bool, 64> playable{};
    for (int square = 0; square < 64; ++square) {
        if (!IsEmpty(board.cells[square])) {
            continue;
        }
        for (int d = 0; d < 8; ++d) {
            if (FlipsInDirection(board, side, square, d) > 0) {
                playable[square] = true;
            }
        }
    }
    return playable;
}

bool ReferenceHasMove(const Board& board, Side side) {
    for (const bool playable : ReferencePlayableSquares(board, side)) {
        if (playable) {
            return true;
        }
    }
    return false;
}

Board ReferencePlay(const Board& board, Side side, int square) {
    Board after = board;
    for (int d = 0; d < 8; ++d) {
        // Counted on the untouched `board`, so discs turned in one direction cannot affect
        // another.
        const int flips = FlipsInDirection(board, side, square, d);
        for (int i = 1; i <= flips; ++i) {
            // For square 27, d = 7 and i = 1 this is (3 + 1) * 8 + 3 + 1 = 36.
            after.cells[(square / 8 + i * kRowSteps[d]) * 8 + square % 8 + i * kColumnSteps[d]] =
                OwnCode(side);
        }
    }
    after.cells[square] = OwnCode(side);
    for (std::int32_t& cell : after.cells) {
        if (cell == CellLegal) {
            cell = CellEmpty;
        }
    }
    return after;
}

int CountCode(const Board& board, std::int32_t code) {
    int count = 0;
    for (const std::int32_t cell : board.cells) {
        count += cell == code ? 1 : 0;
    }
    return count;
}

namespace {

// Written out again rather than taken from the code under test.
constexpr int kWeights[64] = {
    90, -60, 10,  10,  10, 10, -60, 90, -60, -80, 5,  5,   5,  5,  -80, -60, 10,  5,  1, 1, 1, 1, 5,
    10, 10,  5,   1,   1,  1,  1,   5,  10,  10,  5,  1,   1,  1,  1,   5,   10,  10, 5, 1, 1, 1, 1,
    5,  10,  -60, -80, 5,  5,  5,   5,  -80, -60, 90, -60, 10, 10, 10,  10,  -60, 90,
};

}  // namespace

int ReferenceEvaluation(const Board& board, int square) {
    const Board after = ReferencePlay(board, Side::Computer, square);
    const std::array<bool, 64> replies = ReferencePlayableSquares(after, Side::Human);
    // Starting at 0 means that replies of negative weight, or none at all, cost nothing.
    int bestReply = 0;
    for (int reply = 0; reply < 64; ++reply) {
        if (replies[reply] && kWeights[reply] > bestReply) {
            bestReply = kWeights[reply];
        }
    }
    return kWeights[square] - bestReply;
}

int ReferenceComputerChoice(const Board& board) {
    const std::array<bool, 64> playable = ReferencePlayableSquares(board, Side::Computer);
    int choice = -1;
    int bestScore = 0;
    for (int square = 0; square < 64; ++square) {
        // The playable squares include marked ones, so these are dropped here.
        if (!playable[square] || board.cells[square] != CellEmpty) {
            continue;
        }
        const int score = ReferenceEvaluation(board, square);
        // The first candidate is taken even with a negative score; after that only a strictly
        // better one wins, so ties keep the earlier square.
        if (choice < 0 || score > bestScore) {
            choice = square;
            bestScore = score;
        }
    }
    return choice;
}
