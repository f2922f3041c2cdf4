// Cost of the computer's turn and of the two status operations, on a fixed
// set of mid-game positions. Each iteration works on the next position.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "self_play_positions.h"

namespace {

constexpr int kPositionCount = 12;

const BenchPositions& Positions() {
    static const BenchPositions positions = MakeSelfPlayPositions(kPositionCount);
    return positions;
}

void BM_PlayComputerMove(benchmark::State& state) {
    const std::vector<Board>& boards = Positions().computerToMove;
    std::size_t next = 0;
    for (auto _ : state) {
        Board board = boards[next];
        next = (next + 1) % boards.size();
        board.PlayComputerMove();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_PlayComputerMove);

void BM_MarkHumanMoves(benchmark::State& state) {
    const std::vector<Board>& boards = Positions().markingDue;
    std::size_t next = 0;
    for (auto _ : state) {
        Board board = boards[next];
        next = (next + 1) % boards.size();
        board.MarkHumanMoves();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_MarkHumanMoves);

void BM_UpdateStatus(benchmark::State& state) {
    const std::vector<Board>& boards = Positions().computerToMove;
    std::size_t next = 0;
    for (auto _ : state) {
        Board board = boards[next];
        next = (next + 1) % boards.size();
        board.UpdateStatus();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_UpdateStatus);

// The copy of the board that every benchmark above includes.
void BM_CopyBoardOnly(benchmark::State& state) {
    const std::vector<Board>& boards = Positions().computerToMove;
    std::size_t next = 0;
    for (auto _ : state) {
        Board board = boards[next];
        next = (next + 1) % boards.size();
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_CopyBoardOnly);

}  // namespace

BENCHMARK_MAIN();
