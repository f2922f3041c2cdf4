// Turn sequencing: the human's click, Escape, the computer's timed reply, and
// the per-frame announcement of passes and results. Whose turn it is follows
// from the marks and flags on the board; nothing else is kept.
#include "app/game_window.h"
#include "app/layout.h"

namespace {

constexpr wchar_t kPassNotice[] = L"Since you have no more moves, AI goes again.";

// Every reset stops a pending reply, so a new game always opens with the
// human to move instead of a leftover computer move.
void StartNewGame(HWND hwnd, Board& board) {
    board.Reset();
    KillTimer(hwnd, layout::kReplyTimerId);
}

LRESULT OnDestroy() {
    PostQuitMessage(0);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM key) {
    if (key == VK_ESCAPE) {
        StartNewGame(hwnd, *g_game->board);
    }
    return 0;
}

LRESULT OnLeftButtonDown(HWND hwnd, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const int dx = x - layout::kBoardOrigin;
    const int dy = y - layout::kBoardOrigin;
    if (dx < 0 || dx >= layout::kBoardExtent || dy < 0 || dy >= layout::kBoardExtent) {
        return 0;
    }
    const int column = dx / layout::kSquareSize;
    const int row = dy / layout::kSquareSize;
    Board& board = *g_game->board;
    std::int32_t& cell = board.cells[row * 8 + column];
    if (cell != CellLegal) {
        return 0;
    }
    cell = CellHuman;
    board.ApplyMove(row, column);
    board.UpdateStatus();
    SetTimer(hwnd, layout::kReplyTimerId, layout::kReplyDelay, TimerProc);
    return 0;
}

// The text of the result box for a finished game, or nullptr while the
// position gives none yet.
const wchar_t* ResultText(const Board& board, std::int32_t humanCount, std::int32_t computerCount) {
    if (board.boardFull && computerCount < humanCount) {
        return L"You Win!";
    }
    if (computerCount == 0) {
        return L"You Win!";
    }
    if (board.boardFull && computerCount == humanCount) {
        return L"Draw!";
    }
    if (board.boardFull) {
        return L"You Lose!";
    }
    if (humanCount == 0) {
        return L"You Lose!";
    }
    // Both sides have discs, empty squares remain and neither side can move:
    // decide by the counts rather than leave the board stuck for good. Only
    // once the marking after the computer's turn has seen the human without a
    // move: right after the human's own move a reply is still pending and the
    // flags describe the position before it, so wait for it as before.
    if (board.humanMustPass) {
        if (humanCount > computerCount) {
            return L"You Win!";
        }
        return humanCount == computerCount ? L"Draw!" : L"You Lose!";
    }
    return nullptr;
}

}  // namespace

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            return OnDestroy();
        case WM_KEYDOWN:
            return OnKeyDown(hwnd, wParam);
        case WM_LBUTTONDOWN:
            return OnLeftButtonDown(hwnd, lParam);
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CALLBACK TimerProc(HWND hwnd, UINT message, UINT_PTR /*id*/, DWORD /*time*/) {
    if (message == WM_TIMER) {
        Board& board = *g_game->board;
        board.PlayComputerMove();
        board.MarkHumanMoves();
    }
    KillTimer(hwnd, layout::kReplyTimerId);
}

void RunTurnChecks(std::int32_t humanCount, std::int32_t computerCount) {
    GameWindow& game = *g_game;
    Board& board = *game.board;
    if (board.gameOver) {
        const wchar_t* result = ResultText(board, humanCount, computerCount);
        if (result != nullptr) {
            MessageBoxW(game.hwnd, result, layout::kGameName, MB_OK | MB_ICONINFORMATION);
            StartNewGame(game.hwnd, board);
        }
        return;
    }
    if (board.humanMustPass) {
        MessageBoxW(game.hwnd, kPassNotice, layout::kGameName, MB_OK | MB_ICONWARNING);
        board.PlayComputerMove();
        board.MarkHumanMoves();
    }
}
