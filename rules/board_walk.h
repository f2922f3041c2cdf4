// Walking the board along one line. The rules and the computer player share
// this: a walk for a side passes over the opponent's discs, is closed by the
// side's own disc and ends without effect at any other code or at the edge.
// The cell array may hold cell codes or the computer player's scratch codes;
// the caller names which codes are "own" and "opponent".
#pragma once

#include <cstdint>

namespace board_walk {

struct Step {
    std::int32_t row;
    std::int32_t column;
};

// Row step outer, column step inner, each -1..+1. The zero step is kept so
// every operation goes through the same nine steps; it never finds anything.
inline constexpr Step kDirectionSteps[9] = {
    {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
};

inline constexpr std::int32_t kSide = 8;

inline constexpr bool OnBoard(std::int32_t row, std::int32_t column) {
    return row >= 0 && row < kSide && column >= 0 && column < kSide;
}

// Number of opponent discs passed over when the walk from (row, column) is
// closed by an own disc; 0 when the walk ends unclosed or the run is empty.
// Either way a 0 means nothing is bracketed in this direction.
inline std::int32_t BracketedRunLength(const std::int32_t* cells, std::int32_t row,
                                       std::int32_t column, Step step, std::int32_t own,
                                       std::int32_t opponent) {
    if (step.row == 0 && step.column == 0) {
        // The walk would examine only the starting square, which never holds
        // an opponent disc; stopping here also keeps the loop finite.
        return 0;
    }
    std::int32_t length = 0;
    std::int32_t r = row + step.row;
    std::int32_t c = column + step.column;
    while (OnBoard(r, c)) {
        const std::int32_t code = cells[r * kSide + c];
        if (code == own) {
            return length;
        }
        if (code != opponent) {
            return 0;
        }
        ++length;
        r += step.row;
        c += step.column;
    }
    return 0;
}

// True when the side brackets from (row, column) in at least one direction.
inline bool CanPlayFrom(const std::int32_t* cells, std::int32_t row, std::int32_t column,
                        std::int32_t own, std::int32_t opponent) {
    for (const Step step : kDirectionSteps) {
        if (BracketedRunLength(cells, row, column, step, own, opponent) > 0) {
            return true;
        }
    }
    return false;
}

// Turns every run the disc on (row, column) brackets to `own`, from the
// square next to it outwards.
inline void TurnBracketedRuns(std::int32_t* cells, std::int32_t row, std::int32_t column,
                              std::int32_t own, std::int32_t opponent) {
    for (const Step step : kDirectionSteps) {
        const std::int32_t length = BracketedRunLength(cells, row, column, step, own, opponent);
        for (std::int32_t i = 1; i <= length; ++i) {
            cells[(row + i * step.row) * kSide + (column + i * step.column)] = own;
        }
    }
}

}  // namespace board_walk
