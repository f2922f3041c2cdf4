// One frame: the board, the discs, the marks, the grid and the score drawn
// into a back buffer from the cells alone, one block copy to the window, then
// the turn checks.
#include <cstdint>

#include "app/game_window.h"
#include "app/layout.h"

HDC g_dcHuman = nullptr;
HDC g_dcComputer = nullptr;

namespace {

using layout::kBoardOrigin;
using layout::kSquareSize;

// Copies the disc picture held in source onto every square holding cell;
// returns how many there were.
std::int32_t DrawDiscs(HDC backBuffer, HDC source, const Board& board, std::int32_t cell) {
    std::int32_t count = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (board.cells[row * 8 + column] == cell) {
                BitBlt(backBuffer, kBoardOrigin + kSquareSize * column,
                       kBoardOrigin + kSquareSize * row, kSquareSize, kSquareSize, source, 0, 0,
                       SRCCOPY);
                ++count;
            }
        }
    }
    return count;
}

void DrawMarks(HDC backBuffer, const Board& board) {
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (board.cells[row * 8 + column] == CellLegal) {
                const int left = kBoardOrigin + kSquareSize * column + layout::kMarkInset;
                const int top = kBoardOrigin + kSquareSize * row + layout::kMarkInset;
                Ellipse(backBuffer, left, top, left + layout::kMarkSize, top + layout::kMarkSize);
            }
        }
    }
}

void DrawGrid(HDC backBuffer) {
    const int last = kBoardOrigin + layout::kBoardExtent;
    for (int x = kBoardOrigin; x <= last; x += kSquareSize) {
        MoveToEx(backBuffer, x, kBoardOrigin, nullptr);
        LineTo(backBuffer, x, last);
    }
    for (int y = kBoardOrigin; y <= last; y += kSquareSize) {
        MoveToEx(backBuffer, kBoardOrigin, y, nullptr);
        LineTo(backBuffer, last, y);
    }
}

void DrawScoreText(HDC backBuffer, const wchar_t* text, int length, COLORREF color, RECT rect) {
    SetTextColor(backBuffer, color);
    DrawTextW(backBuffer, text, length, &rect, DT_CENTER);
}

// A count's decimal digits, written by hand: std::to_wstring formats through
// vswprintf, which a game at rest would pay for in every frame.
struct CountText {
    explicit CountText(std::int32_t count) {
        std::uint32_t rest =
            count < 0 ? 0u - static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(count);
        wchar_t* end = digits + sizeof(digits) / sizeof(digits[0]);
        first = end;
        do {
            *--first = static_cast<wchar_t>(L'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (count < 0) {
            *--first = L'-';
        }
        length = static_cast<int>(end - first);
    }
    wchar_t digits[12];
    wchar_t* first;
    int length;
};

void DrawScore(HDC backBuffer, std::int32_t humanCount, std::int32_t computerCount) {
    const CountText human(humanCount);
    DrawScoreText(backBuffer, human.first, human.length, layout::kHumanCountColor,
                  layout::kHumanCountRect);
    DrawScoreText(backBuffer, L":", 1, layout::kColonColor, layout::kColonRect);
    const CountText computer(computerCount);
    DrawScoreText(backBuffer, computer.first, computer.length, layout::kComputerCountColor,
                  layout::kComputerCountRect);
}

}  // namespace

void RenderFrame(GameWindow& game) {
    HDC windowDC = GetDC(game.hwnd);
    HDC backBuffer = CreateCompatibleDC(windowDC);
    HBITMAP backBitmap =
        CreateCompatibleBitmap(windowDC, layout::kBackBufferWidth, layout::kBackBufferHeight);
    SelectObject(backBuffer, backBitmap);

    const RECT whole{0, 0, layout::kBackBufferWidth, layout::kBackBufferHeight};
    FillRect(backBuffer, &whole, game.backgroundBrush);

    SelectObject(backBuffer, game.scoreFont);
    SetBkMode(backBuffer, TRANSPARENT);

    g_dcHuman = CreateCompatibleDC(backBuffer);
    SelectObject(g_dcHuman, g_bmpHuman);
    g_dcComputer = CreateCompatibleDC(backBuffer);
    SelectObject(g_dcComputer, g_bmpComputer);

    const Board& board = *game.board;
    const std::int32_t humanCount = DrawDiscs(backBuffer, g_dcHuman, board, CellHuman);
    const std::int32_t computerCount = DrawDiscs(backBuffer, g_dcComputer, board, CellComputer);

    // The disc bitmaps can be selected into one DC at a time; freeing these
    // lets the next frame select them again.
    DeleteDC(g_dcHuman);
    DeleteDC(g_dcComputer);

    SelectObject(backBuffer, game.markBrush);
    DrawMarks(backBuffer, board);
    DrawGrid(backBuffer);  // over the discs and marks, with the DC's default black pen
    DrawScore(backBuffer, humanCount, computerCount);

    // Shown before the checks, so a box opens over the position it announces.
    BitBlt(windowDC, 0, 0, layout::kBackBufferWidth, layout::kBackBufferHeight, backBuffer, 0, 0,
           SRCCOPY);

    RunTurnChecks(humanCount, computerCount);

    DeleteDC(backBuffer);
    DeleteObject(backBitmap);
    ReleaseDC(game.hwnd, windowDC);
}
