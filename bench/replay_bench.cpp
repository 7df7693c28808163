// Time to restore a stored game: a history string of N plies replayed through a fresh chess judge,
// move string by move string, as the game screen does at start-up. The history shuffles the
// knights, so no castling right is ever lost and every record stays relevant to the position:
// the worst case for any work that grows with the history.
//
//   replay-bench [--benchmark_filter=...]      (plies 4,000, 8,000 and 20,000)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "chess/ChessGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/ChessBoardData.h"

namespace {

// "W[g1>f3] B[g8>f6] W[f3>g1] B[f6>g8] ..." with `plies` move strings.
std::string knightShuffle(int plies) {
    static const char* const kCycle[] = {"W[g1>f3]", "B[g8>f6]", "W[f3>g1]", "B[f6>g8]"};
    std::string history;
    history.reserve(static_cast<size_t>(plies) * 9);
    for (int i = 0; i < plies; ++i) {
        if (i) history += ' ';
        history += kCycle[i % 4];
    }
    return history;
}

BoardPosition square(const std::string& s, size_t at) { return MakeBoardPosition(s[at] - 'a', '8' - s[at + 1]); }

// Replays the history on a new judge; false when a move is refused.
bool replay(const std::string& history) {
    auto board = ChessBoardData::create();
    auto judge = ChessGameJudge::create(board, std::make_shared<CheckersPlayer>(), std::make_shared<CheckersPlayer>());
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0.0, 0.0, 0.0);
    for (size_t start = 0; start < history.size(); start += 9) {
        if (!judge->PerformMoveFrom(square(history, start + 2), square(history, start + 5))) return false;
    }
    return true;
}

void BM_ReplayStoredHistory(benchmark::State& state) {
    const std::string history = knightShuffle(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!replay(history)) state.SkipWithError("the replay refused a move");
    }
    state.SetComplexityN(state.range(0));
    state.counters["plies"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReplayStoredHistory)->Arg(4000)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
