#include "game_fixture.h"

#include <memory>

#include "disc_pictures.h"

namespace game_test {

namespace {

Square SquareOfCell(std::int32_t cell) {
    switch (cell) {
        case CellEmpty:
            return Square::Empty;
        case CellHuman:
            return Square::Human;
        case CellComputer:
            return Square::Computer;
        case CellLegal:
            return Square::Legal;
        default:
            return Square::Unknown;
    }
}

char LetterOf(Square square) {
    switch (square) {
        case Square::Empty:
            return '.';
        case Square::Human:
            return 'H';
        case Square::Computer:
            return 'C';
        case Square::Legal:
            return '*';
        default:
            return '?';
    }
}

}  // namespace

SquareGrid GridOf(const Board& board) {
    SquareGrid grid{};
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            grid[row][column] = SquareOfCell(board.cells[row * 8 + column]);
        }
    }
    return grid;
}

SquareGrid GridOf(const Rows& rows) {
    SquareGrid grid{};
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            switch (rows[row][column]) {
                case 'H':
                    grid[row][column] = Square::Human;
                    break;
                case 'C':
                    grid[row][column] = Square::Computer;
                    break;
                case '*':
                    grid[row][column] = Square::Legal;
                    break;
                case '.':
                    grid[row][column] = Square::Empty;
                    break;
                default:
                    grid[row][column] = Square::Unknown;
            }
        }
    }
    return grid;
}

std::string ToText(const SquareGrid& grid) {
    std::string text = "\n";
    for (const auto& row : grid) {
        for (Square square : row) {
            text += LetterOf(square);
        }
        text += '\n';
    }
    return text;
}

Board OpeningBoard() {
    Board board{};
    board.Reset();
    return board;
}

void SetPosition(const Rows& rows) {
    Board& board = *g_game->board;
    board.gameOver = 0;
    board.boardFull = 0;
    board.humanMustPass = 0;
    const SquareGrid grid = GridOf(rows);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Square square = grid[row][column];
            board.cells[row * 8 + column] = square == Square::Human      ? CellHuman
                                            : square == Square::Computer ? CellComputer
                                                                         : CellEmpty;
        }
    }
    board.MarkHumanMoves();
}

int SquareCentreX(int column) {
    return 25 + 50 * column + 25;
}
int SquareCentreY(int row) {
    return 25 + 50 * row + 25;
}

SquareGrid GridOf(const headless::Frame& frame) {
    const COLORREF human = HumanDisc().At(25, 25);
    const COLORREF computer = ComputerDisc().At(25, 25);
    SquareGrid grid{};
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const COLORREF colour = frame.Color(SquareCentreX(column), SquareCentreY(row));
            grid[row][column] = colour == human                ? Square::Human
                                : colour == computer           ? Square::Computer
                                : colour == RGB(190, 239, 255) ? Square::Legal
                                : colour == RGB(0, 128, 0)     ? Square::Empty
                                                               : Square::Unknown;
        }
    }
    return grid;
}

void GameTest::SetUp() {
    headless::Reset();
    // Presents made while the window is being created and shown are its
    // first default painting, not frames; g_game is set only after that.
    g_game = nullptr;
    headless::SetPresentHook([this](const headless::Frame& frame) {
        if (g_game != nullptr) {
            frames_.push_back(frame);
        }
    });
    // The window is the first thing the game makes; keep its handle for
    // checks made after it has gone.
    headless::At(0, [this] { window_ = headless::MainWindow(); });
}

void GameTest::TearDown() {
    headless::SetPresentHook(nullptr);
    headless::SetMessageBoxAnswerer(nullptr);
}

int GameTest::RunGame(DWORD closeAt) {
    headless::At(closeAt, [] { headless::Close(headless::MainWindow()); });
    return WinMain(headless::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
}

void GameTest::ClickAt(DWORD time, int x, int y) {
    At(time, [x, y] { headless::Click(headless::MainWindow(), x, y); });
}

void GameTest::ClickSquareAt(DWORD time, int row, int column) {
    ClickAt(time, SquareCentreX(column), SquareCentreY(row));
}

void GameTest::KeyAt(DWORD time, WPARAM key, bool repeat) {
    At(time, [key, repeat] { headless::KeyDown(headless::MainWindow(), key, repeat); });
}

void GameTest::PositionAt(DWORD time, const Rows& rows) {
    At(time, [rows] { SetPosition(rows); });
}

const BoardSnapshot& GameTest::SnapshotAt(DWORD time) {
    snapshots_.push_back(std::make_unique<BoardSnapshot>());
    BoardSnapshot* snapshot = snapshots_.back().get();
    At(time, [snapshot] {
        snapshot->board = *g_game->board;
        snapshot->taken = true;
    });
    return *snapshot;
}

}  // namespace game_test
