/*
 * Works out legal moves, the position after a move, the end of the game and the computer's choice
 * from a board alone. Everything rests on one line scan that counts the discs a move would flip in
 * one direction: finding moves asks whether any count is positive, and playing a move applies the
 * counts. The computer's choice plays each candidate on a copy and weighs it against the human's
 * best reply. No function changes the board it is given.
 */
#include "reference_rules.h"
#include "game_texts.h"

namespace reference {
namespace {

// Read in pairs with the column steps: direction 0 is up-left, direction 4 is right, direction 7
// is down-right.
constexpr int kRowSteps[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kColumnSteps[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

std::int32_t OwnCode(Side side) {
    return side == Side::Human ? CellHuman : CellComputer;
}
std::int32_t OtherCode(Side side) {
    return side == Side::Human ? CellComputer : CellHuman;
}

bool IsEmpty(std::int32_t code) {
    return code == CellEmpty || code == CellLegal;
}

// How many opponent discs lie between `square` and the nearest own disc in
// direction d, or 0 when no own disc closes the line.
int FlipsInDirection(const Board& board, Side side, int square, int d) {
    // Starts one step away, so the contents of the square itself do not matter here. Row and
    // column are kept apart because a single index would run from column 7 into the next row.
    int row = square / 8 + kRowSteps[d];
    int column = square % 8 + kColumnSteps[d];
    int passed = 0;
    for (; row >= 0 && row < 8 && column >= 0 && column < 8;
         row += kRowSteps[d], column += kColumnSteps[d]) {
        const std::int32_t code = board.cells[row * 8 + column];
        if (code == OtherCode(side)) {
            ++passed;
            continue;
        }
        // An own disc closes the line, an empty or marked square breaks it. In the opening, the
        // human on square 34 going right passes the disc on 35 and meets an own disc on 36, so the
        // result is 1.
        return code == OwnCode(side) ? passed : 0;
    }
    // The line left the board without an own disc to close it.
    return 0;
}

// Written out again rather than taken from the code under test.
// clang-format off
constexpr int kWeights[64] = {
     90, -60,  10,  10,  10,  10, -60,  90,
    -60, -80,   5,   5,   5,   5, -80, -60,
     10,   5,   1,   1,   1,   1,   5,  10,
     10,   5,   1,   1,   1,   1,   5,  10,
     10,   5,   1,   1,   1,   1,   5,  10,
     10,   5,   1,   1,   1,   1,   5,  10,
    -60, -80,   5,   5,   5,   5, -80, -60,
     90, -60,  10,  10,  10,  10, -60,  90,
};

// clang-format on

const Position kOpening =
    "........"
    "........"
    "....*..."
    "...HC*.."
    "..*CH..."
    "...*...."
    "........"
    "........";

}  // namespace

Squares PlayableSquares(const Board& board, Side side) {
    Squares playable{};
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

bool HasMove(const Board& board, Side side) {
    for (const bool playable : PlayableSquares(board, side)) {
        if (playable) {
            return true;
        }
    }
    return false;
}

Board Play(const Board& board, Side side, int square) {
    Board after = board;
    for (int d = 0; d < 8; ++d) {
        // Counted on the original board, not on the copy being changed, so flips in one direction
        // cannot affect another.
        const int flips = FlipsInDirection(board, side, square, d);
        for (int i = 1; i <= flips; ++i) {
            after.cells[(square / 8 + i * kRowSteps[d]) * 8 + square % 8 + i * kColumnSteps[d]] =
                OwnCode(side);
        }
    }
    // Set even when nothing flips: legality is not checked here, so the caller must pass a
    // playable square.
    after.cells[square] = OwnCode(side);
    return WithoutMarks(after);
}

Counts CountCells(const Board& board) {
    Counts counts;
    for (const std::int32_t cell : board.cells) {
        counts.human += cell == CellHuman ? 1 : 0;
        counts.computer += cell == CellComputer ? 1 : 0;
        // A marked square adds to both empty and marks, so human, computer and empty alone make up
        // the 64 squares of a valid board.
        counts.empty += IsEmpty(cell) ? 1 : 0;
        counts.marks += cell == CellLegal ? 1 : 0;
    }
    return counts;
}

bool IsFinished(const Board& board) {
    const Counts counts = CountCells(board);
    return counts.empty == 0 || counts.human == 0 || counts.computer == 0 ||
           (!HasMove(board, Side::Human) && !HasMove(board, Side::Computer));
}

// Compares counts without checking that the game is over; ask IsFinished first.
const wchar_t* ResultText(const Board& board) {
    const Counts counts = CountCells(board);
    if (counts.human > counts.computer) {
        return game_texts::kWin;
    }
    return counts.human == counts.computer ? game_texts::kDraw : game_texts::kLose;
}

bool IsOpening(const Board& board) {
    return SameBoard(board, BoardFrom(kOpening));
}

int Evaluation(const Board& board, int square) {
    const Board after = Play(board, Side::Computer, square);
    const Squares replies = PlayableSquares(after, Side::Human);
    // Starting from 0 means that no reply, or only replies with negative weights, costs nothing. A
    // corner worth 90 with a best reply of 10 scores 80.
    int bestReply = 0;
    for (int reply = 0; reply < 64; ++reply) {
        if (replies[reply] && kWeights[reply] > bestReply) {
            bestReply = kWeights[reply];
        }
    }
    return kWeights[square] - bestReply;
}

int ComputerChoice(const Board& board) {
    const Squares playable = PlayableSquares(board, Side::Computer);
    int choice = -1;
    int bestScore = 0;
    for (int square = 0; square < 64; ++square) {
        // PlayableSquares also accepts marked squares, so they are dropped here.
        if (!playable[square] || board.cells[square] != CellEmpty) {
            continue;
        }
        const int score = Evaluation(board, square);
        // The first candidate is taken whatever its score; compared with the initial 0, a lone
        // move scoring -80 would be lost. The strict comparison leaves ties with the earlier
        // square.
        if (choice < 0 || score > bestScore) {
            choice = square;
            bestScore = score;
        }
    }
    return choice;
}

}  // namespace reference
