// Cost of the computer's turn as the reply timer runs it (its move, then the
// marking of the human's replies) and of whole self-played games: on the
// rules alone, and through the real game window on the headless backend,
// frames included.
#include <benchmark/benchmark.h>
#include <win32_layer/headless.h>

#include <cstddef>
#include <cstdint>

#include "app/game_window.h"
#include "self_play_positions.h"

namespace {

namespace hl = w32layer::headless;

const BenchPositions& Positions() {
    static const BenchPositions positions = MakeSelfPlayPositions(16);
    return positions;
}

// One computer turn: what TimerProc does with the board.
void BM_ComputerTurn(benchmark::State& state) {
    const std::vector<Board>& boards = Positions().computerToMove;
    std::size_t next = 0;
    for (auto _ : state) {
        Board board = boards[next];
        next = (next + 1) % boards.size();
        board.PlayComputerMove();
        board.MarkHumanMoves();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ComputerTurn);

// A small generator of its own, so every run plays the same games.
std::uint32_t NextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// The human side of a self-played game: a seeded choice among the marks.
int ChooseMark(const Board& board, std::uint32_t& random) {
    int marked[64];
    int count = 0;
    for (int square = 0; square < 64; ++square) {
        if (board.cells[square] == CellLegal) {
            marked[count++] = square;
        }
    }
    return count == 0 ? -1 : marked[NextRandom(random) % static_cast<std::uint32_t>(count)];
}

// A whole game as the window sequences it, without the window: human move,
// computer reply and marking, passes, until the game is over.
void BM_SelfPlayedGame(benchmark::State& state) {
    std::uint32_t random = 12345;
    std::int64_t moves = 0;
    for (auto _ : state) {
        Board board{};
        board.Reset();
        for (;;) {
            if (board.gameOver) {
                break;
            }
            if (board.humanMustPass) {
                board.PlayComputerMove();
                board.MarkHumanMoves();
                continue;
            }
            const int square = ChooseMark(board, random);
            if (square < 0) {
                break;  // neither side can move and the flags have not caught up
            }
            board.cells[square] = CellHuman;
            board.ApplyMove(square / 8, square % 8);
            board.UpdateStatus();
            board.PlayComputerMove();
            board.MarkHumanMoves();
            moves += 2;
        }
        benchmark::DoNotOptimize(board);
    }
    state.counters["moves/game"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelfPlayedGame);

// A whole game through WinMain: scripted clicks on marks at fake times, each
// answered 100 ms later, frames drawn and presented every 100 ms of fake
// time, the result box answered at once, then the window closed.
void BM_SelfPlayedGameThroughWindow(benchmark::State& state) {
    std::uint32_t random = 777;
    std::int64_t frames = 0;
    for (auto _ : state) {
        hl::Reset();
        g_game = nullptr;
        bool finished = false;
        hl::SetMessageBoxAnswerer([&finished](const hl::MessageBoxRecord& box) {
            if ((box.type & MB_ICONWARNING) == 0) {  // a result, not a pass notice
                finished = true;
            }
            return hl::MessageBoxAnswer{};
        });
        std::function<void()> play = [&] {
            HWND window = hl::MainWindow();
            if (finished) {
                hl::Close(window);
                return;
            }
            const int square = ChooseMark(*g_game->board, random);
            if (square >= 0) {
                hl::Click(window, 50 + 50 * (square % 8), 50 + 50 * (square / 8));
            }
            hl::After(150, play);
        };
        hl::At(150, play);
        WinMain(hl::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
        frames += hl::PresentCount();
    }
    hl::SetMessageBoxAnswerer(nullptr);
    state.counters["presents/game"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelfPlayedGameThroughWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
