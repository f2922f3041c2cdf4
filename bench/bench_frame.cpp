// Cost of one frame: RenderFrame drawing a mid-game board (discs of both
// sides, the human's marks, grid and score) with the layer's software GDI and
// presenting it to a window of the headless backend.
//
// BM_RenderFrame repeats one frame back to back, so everything it touches
// stays in the caches. The game draws a frame every 100 ms with other work in
// between, so its frames start with cold caches: the ColdCache benchmarks
// push the caches out before every frame (outside the timing), once for a
// frame that shows what the last one showed (the idle game) and once for
// frames that each differ from the last by a move of a played game, also on
// windows drawn at the desktop's common scales. A disc picture is resampled
// once per scale and kept, so a changed frame at 150 % costs no more than
// one at 200 %, where the 2x picture lands pixel for pixel.
#include <benchmark/benchmark.h>
#include <win32_layer/headless.h>

#include <cstddef>
#include <vector>

#include "app/game_window.h"
#include "self_play_positions.h"

namespace {

namespace hl = w32layer::headless;

// Mid-game boards on which the human is to move, so the turn checks have nothing to show.
const std::vector<Board>& HumanToMove() {
    static const std::vector<Board> boards = [] {
        std::vector<Board> found;
        for (Board board : MakeSelfPlayPositions(8).markingDue) {
            board.MarkHumanMoves();
            if (!board.humanMustPass && !board.gameOver) {
                found.push_back(board);
            }
        }
        return found;
    }();
    return boards;
}

// The game window as WinMain makes it, showing the last of those boards.
GameWindow* MidGameWindow() {
    static GameWindow* game = [] {
        hl::Reset();
        GameWindow* created = (new GameWindow{})->Create(hl::Instance());
        if (!HumanToMove().empty()) {
            *created->board = HumanToMove().back();
        }
        g_game = created;
        return created;
    }();
    return game->hwnd != nullptr && HumanToMove().size() >= 2 ? game : nullptr;
}

// Larger than the last-level cache (32 MiB here), and written, not only read,
// so the frame's buffers are gone from every level when the frame starts.
void EvictCaches() {
    static std::vector<unsigned char> sweep(96u << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) {
        sweep[i] = static_cast<unsigned char>(sweep[i] + 1);
    }
    benchmark::ClobberMemory();
}

void BM_RenderFrame(benchmark::State& state) {
    GameWindow* game = MidGameWindow();
    if (game == nullptr) {
        state.SkipWithError("no mid-game window to draw");
        return;
    }
    *game->board = HumanToMove().back();
    for (auto _ : state) {
        RenderFrame(*game);
    }
    state.counters["presents"] = static_cast<double>(hl::PresentCount());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// The idle game: every frame draws the board the last one drew.
void BM_RenderFrameColdCache(benchmark::State& state) {
    GameWindow* game = MidGameWindow();
    if (game == nullptr) {
        state.SkipWithError("no mid-game window to draw");
        return;
    }
    *game->board = HumanToMove().back();
    RenderFrame(*game);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        RenderFrame(*game);
    }
}
BENCHMARK(BM_RenderFrameColdCache)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The boards a played game shows in turn: after each human move (the marks
// gone) and after each computer reply (the new marks), as far as the game
// goes without a pass or a result. The human plays the first mark.
const std::vector<Board>& PlayedGame() {
    static const std::vector<Board> boards = [] {
        std::vector<Board> shown;
        Board board{};
        board.Reset();  // with the opening's marks
        shown.push_back(board);
        while (!board.gameOver && !board.humanMustPass) {
            int square = 0;
            while (square < 64 && board.cells[square] != CellLegal) {
                ++square;
            }
            if (square == 64) {
                break;
            }
            board.cells[square] = CellHuman;
            board.ApplyMove(square / 8, square % 8);
            board.UpdateStatus();
            if (board.gameOver) {
                break;
            }
            shown.push_back(board);
            board.PlayComputerMove();
            board.MarkHumanMoves();
            if (board.gameOver || board.humanMustPass) {
                break;
            }
            shown.push_back(board);
        }
        return shown;
    }();
    return boards;
}

// The boards of a played game drawn in turn on the game's window, cold each time.
void RenderPlayedGame(benchmark::State& state, GameWindow& game) {
    const std::vector<Board>& boards = PlayedGame();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *game.board = boards[next];
        next = next + 1 < boards.size() ? next + 1 : 0;
        EvictCaches();
        state.ResumeTiming();
        RenderFrame(game);
    }
    state.counters["boards"] = static_cast<double>(boards.size());
}

// A frame that changes: the boards of a played game in turn, so every frame
// differs from the last by a move (the discs it turns, the marks, the score).
void BM_RenderChangedFrameColdCache(benchmark::State& state) {
    GameWindow* game = MidGameWindow();
    if (game == nullptr || PlayedGame().size() < 2) {
        state.SkipWithError("no mid-game window to draw");
        return;
    }
    RenderPlayedGame(state, *game);
}
BENCHMARK(BM_RenderChangedFrameColdCache)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The same frames on a window drawn at a scale (the argument in hundredths):
// the layer paints the client pixels and, from the same calls, the device's.
void BM_RenderChangedFrameScaled(benchmark::State& state) {
    GameWindow* game = MidGameWindow();
    if (game == nullptr || PlayedGame().size() < 2) {
        state.SkipWithError("no mid-game window to draw");
        return;
    }
    hl::Rescale(game->hwnd, static_cast<double>(state.range(0)) / 100.0);
    RenderFrame(*game);
    RenderPlayedGame(state, *game);
    state.counters["scale"] = hl::WindowScale(game->hwnd);
    hl::Rescale(game->hwnd, 1.0);
}
BENCHMARK(BM_RenderChangedFrameScaled)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Arg(125)
    ->Arg(150)
    ->Arg(200)
    ->Arg(300);

}  // namespace

BENCHMARK_MAIN();
