/*
 * Converts positions between eight strings of symbols and a Board's cells, and compares two
 * boards. BoardFromRows reads through CodeOf and RowsText writes back through SymbolOf, both
 * placing a square at row * 8 + column. Reading is strict and throws on a wrong symbol or length,
 * while writing accepts every code, so a failed test can still print a damaged board.
 */
#include "board_text.h"

#include <cstring>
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

char SymbolOf(std::int32_t code) {
    switch (code) {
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

}  // namespace

Board BoardFromRows(const BoardRows& rows) {
    Board board{};
    for (int row = 0; row < 8; ++row) {
        // Checked before the squares are read, so the indexing below stays inside the row. strlen
        // needs a real string, so all eight pointers must be set.
        if (std::strlen(rows[row]) != 8) {
            throw std::invalid_argument(std::string("row is not 8 squares: ") + rows[row]);
        }
        for (int column = 0; column < 8; ++column) {
            board.cells[row * 8 + column] = CodeOf(rows[row][column]);
        }
    }
    return board;
}

std::string RowsText(const Board& board) {
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            text += SymbolOf(board.cells[row * 8 + column]);
        }
        text += '\n';
    }
    return text;
}

bool SameBoard(const Board& a, const Board& b) {
    if (a.gameOver != b.gameOver || a.boardFull != b.boardFull ||
        a.humanMustPass != b.humanMustPass) {
        return false;
    }
    for (int i = 0; i < 64; ++i) {
        if (a.cells[i] != b.cells[i]) {
            return false;
        }
    }
    return true;
}
