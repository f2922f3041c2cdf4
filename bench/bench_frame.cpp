// Cost of one frame: RenderFrame drawing a mid-game board (discs of both
// sides, the human's marks, grid and score) with the layer's software GDI and
// presenting it to a window of the headless backend.
#include <benchmark/benchmark.h>
#include <win32_layer/headless.h>

#include "app/game_window.h"
#include "self_play_positions.h"

namespace {

namespace hl = w32layer::headless;

// The game window as WinMain makes it, with a board from self-play on which
// the human is to move, so the turn checks have nothing to show.
GameWindow& MidGameWindow() {
    static GameWindow* game = [] {
        hl::Reset();
        GameWindow* created = (new GameWindow{})->Create(hl::Instance());
        Board board = MakeSelfPlayPositions(4).markingDue.back();
        board.MarkHumanMoves();
        *created->board = board;
        g_game = created;
        return created;
    }();
    return *game;
}

void BM_RenderFrame(benchmark::State& state) {
    GameWindow& game = MidGameWindow();
    if (game.hwnd == nullptr || game.board->humanMustPass || game.board->gameOver) {
        state.SkipWithError("no mid-game window to draw");
        return;
    }
    for (auto _ : state) {
        RenderFrame(game);
    }
    state.counters["presents"] = static_cast<double>(hl::PresentCount());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
