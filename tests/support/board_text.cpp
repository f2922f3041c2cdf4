/*
 * Turns position text into boards and back, and compares boards. CodeOf and CellSymbol are inverse
 * tables for the four known cell codes, so a new code needs an entry in both. They differ on
 * unknown input: reading text throws, while printing gives a placeholder, so a damaged board can
 * still be described in a report.
 */
#include "board_text.h"

#include <stdexcept>

namespace {

std::int32_t CodeOf(char symbol) {
    switch (symbol) {
        case '.':
            return CellEmpty;
        case 'C':
            return CellComputer;
        case 'H':
            return CellHuman;
        case '*':
            return CellLegal;
        default:
            throw std::invalid_argument(std::string("unknown square symbol: ") + symbol);
    }
}

}  // namespace

Board BoardFrom(std::string_view position) {
    // Checked first because the loop below indexes 64 characters without a bounds check of its
    // own.
    if (position.size() != 64) {
        throw std::invalid_argument("a position of " + std::to_string(position.size()) +
                                    " squares, not 64: " + std::string(position));
    }
    // The braces zero the flags, and they stay 0 whatever the cells say: even 64 discs leave
    // boardFull at 0.
    Board board{};
    for (int square = 0; square < 64; ++square) {
        board.cells[square] = CodeOf(position[static_cast<std::size_t>(square)]);
    }
    return board;
}

char CellSymbol(std::int32_t cell) {
    switch (cell) {
        case CellEmpty:
            return '.';
        case CellComputer:
            return 'C';
        case CellHuman:
            return 'H';
        case CellLegal:
            return '*';
        default:
            return '?';
    }
}

std::string RowsText(const Board& board) {
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            text += CellSymbol(board.cells[row * 8 + column]);
        }
        text += '\n';
    }
    return text;
}

std::string RowsText(std::string_view position) {
    // Going through BoardFrom means malformed text throws here instead of being printed.
    return RowsText(BoardFrom(position));
}

std::string Describe(const Board& board) {
    return "gameOver " + std::to_string(board.gameOver) + " boardFull " +
           std::to_string(board.boardFull) + " humanMustPass " +
           std::to_string(board.humanMustPass) + "\n" + RowsText(board);
}

bool SameBoard(const Board& a, const Board& b) {
    if (a.gameOver != b.gameOver || a.boardFull != b.boardFull ||
        a.humanMustPass != b.humanMustPass) {
        return false;
    }
    for (int i = 0; i < 64; ++i) {
        // Marks count as a difference: CellLegal against CellEmpty makes two boards unequal. To
        // compare discs and flags alone, pass both boards through WithoutMarks first.
        if (a.cells[i] != b.cells[i]) {
            return false;
        }
    }
    return true;
}

Board WithoutMarks(const Board& board) {
    // The caller's board stays as it is, and the copy keeps its three flags.
    Board copy = board;
    for (std::int32_t& cell : copy.cells) {
        if (cell == CellLegal) {
            cell = CellEmpty;
        }
    }
    return copy;
}
