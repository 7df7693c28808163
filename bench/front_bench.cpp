// Time of one query of the engine front as the chess rules make it: the board written as FEN text
// (with castling and en passant rebuilt from the history), parsed, generated and converted back
// into records on the board.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "chess/ChessGameJudge.h"
#include "chess/UCIEngine.h"
#include "core/CheckersPlayer.h"
#include "core/ChessBoardData.h"

namespace {

// A game 24 plies in, with castled kings and a promoted queen: a history of realistic length.
const char* const kMiddlegame =
    "W[e2>e4] B[d7>d5] W[e4>e5] B[f7>f5] W[e5xf6] B[b8>c6] W[f6xg7] B[c8>e6] W[g7qh8] B[d8>d7] "
    "W[g1>f3] B[e8>c8] W[f1>e2] B[d5>d4] W[e1>g1] B[d4>d3] W[h8xg8] B[d3xc2] W[g8xf8] B[c2nb1] "
    "W[a1xb1] B[h7>h5] W[b2>b4] B[h5>h4]";

BoardPosition square(const std::string& s) { return MakeBoardPosition(s[0] - 'a', '8' - s[1]); }

struct Game {
    Game() {
        board = ChessBoardData::create();
        judge = ChessGameJudge::create(board, std::make_shared<CheckersPlayer>(), std::make_shared<CheckersPlayer>());
        judge->BeginGameWithFirstPlayerCheckerType(0, true, 0.0, 0.0, 0.0);
    }
    // False when a move is refused (the position would not be the one meant).
    bool play(const char* history) {
        std::istringstream in(history);
        for (std::string m; in >> m;) {
            if (m[4] == 'q' || m[4] == 'n') judge->setUpgradeFigureType(m[4] == 'q' ? FigureQueen : FigureKnight);
            if (!judge->PerformMoveFrom(square(m.substr(2, 2)), square(m.substr(5, 2)))) return false;
        }
        return true;
    }
    std::shared_ptr<ChessBoardData> board;
    std::shared_ptr<ChessGameJudge> judge;
};

void BM_FrontLegalMovesStart(benchmark::State& state) {
    Game game;
    for (auto _ : state) benchmark::DoNotOptimize(UCIEngine::getLegalMoves(game.board, 0));
}
BENCHMARK(BM_FrontLegalMovesStart)->Unit(benchmark::kMicrosecond);

void BM_FrontLegalMovesMiddlegame(benchmark::State& state) {
    Game game;
    if (!game.play(kMiddlegame)) state.SkipWithError("middlegame replay refused a move");
    for (auto _ : state) benchmark::DoNotOptimize(UCIEngine::getLegalMoves(game.board, 0));
}
BENCHMARK(BM_FrontLegalMovesMiddlegame)->Unit(benchmark::kMicrosecond);

void BM_RulesPossibleMovesMiddlegame(benchmark::State& state) {
    Game game;
    if (!game.play(kMiddlegame)) state.SkipWithError("middlegame replay refused a move");
    const auto rules = game.judge->chessRules();
    for (auto _ : state) benchmark::DoNotOptimize(rules->GetPossibleMovesForCheckerType(0));
}
BENCHMARK(BM_RulesPossibleMovesMiddlegame)->Unit(benchmark::kMicrosecond);

void BM_FrontIsCheckMiddlegame(benchmark::State& state) {
    Game game;
    if (!game.play(kMiddlegame)) state.SkipWithError("middlegame replay refused a move");
    for (auto _ : state) benchmark::DoNotOptimize(UCIEngine::isCheck(game.board));
}
BENCHMARK(BM_FrontIsCheckMiddlegame)->Unit(benchmark::kMicrosecond);

void BM_FenWriterMiddlegame(benchmark::State& state) {
    Game game;
    if (!game.play(kMiddlegame)) state.SkipWithError("middlegame replay refused a move");
    for (auto _ : state) benchmark::DoNotOptimize(game.board->ToFenStringWithTurn(0));
}
BENCHMARK(BM_FenWriterMiddlegame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
