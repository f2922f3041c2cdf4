#include "game_fixture.h"

#include <memory>

namespace game_test {

std::string RowsText(const headless::Frame& frame) {
    static const FrameReader reader;
    return reader.Text(PixelView::Of(frame));
}

Board OpeningBoard() {
    Board board{};
    board.Reset();
    return board;
}

void SetPosition(Position position) {
    Board& board = *g_game->board;
    board = WithoutMarks(BoardFrom(position));
    board.MarkHumanMoves();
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

void GameTest::PositionAt(DWORD time, Position position) {
    At(time, [position] { SetPosition(position); });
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
