// Draughts self-play: two computer brains play whole games at one depth, on one thread, with a
// seeded random source, and the time of every search is reported.
//   draughts-selfplay [depth=5] [games=4] [seed=1]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "core/CheckersGameHistory.h"
#include "core/CheckersPlayer.h"
#include "draughts/ClassicCheckersBoardData.h"
#include "draughts/RChAutoPlayerBrain.h"
#include "draughts/RChGameJudge.h"
#include "platform/foundation/Random.h"

namespace {

// Plays whole draughts games between two brains of one depth on one thread and prints each game's
// outcome, record count and search time, then the mean and slowest search over every game. main
// installs a seeded Mersenne Twister as the platform random hook before any game, so anything that
// draws from platform::Random gets the same sequence for the same seed. playGame builds a fresh
// board, players, brains and judge for each game and lets the brain of the player to move step
// until the game ends or stalls. It then gathers both brains' recorded spans into GameFigures,
// whose result stays ResultNone unless the judge reports the game over.
struct GameFigures {
    int result = ResultNone;
    size_t records = 0;
    std::vector<double> spans;
};

GameFigures playGame(int depth) {
    const auto board = ClassicCheckersBoardData::create();
    auto white = std::make_shared<CheckersPlayer>();
    auto black = std::make_shared<CheckersPlayer>();
    auto whiteBrain = std::make_shared<RChAutoPlayerBrain>(depth);
    auto blackBrain = std::make_shared<RChAutoPlayerBrain>(depth);
    // Both sides get the same setup: each brain is bound to its player and its minimum make-move
    // time is set to 0.
    for (const auto& [brain, player] : {std::pair{whiteBrain, white}, std::pair{blackBrain, black}}) {
        brain->setPlayer(player);
        brain->setMinMakeMoveTime(0);
    }
    auto judge = RChGameJudge::create(board, white, black);
    judge->BeginGameWithFirstPlayerCheckerType(0, true, 0);
    // Progress is measured by the history count. A brain whose MakeMove adds no record ends the
    // loop through the check below.
    while (judge->Status() == StatusPlaying) {
        const size_t before = judge->History()->Count();
        (judge->CurrentPlayer() == white ? whiteBrain : blackBrain)->MakeMove();
        if (judge->History()->Count() == before) break;  // no step made: stop rather than spin
    }
    GameFigures figures;
    // A game stopped by the stall check still has a status other than StatusOver, so it reports
    // ResultNone and prints as "unfinished".
    figures.result = judge->Status() == StatusOver ? judge->Result() : ResultNone;
    figures.records = judge->History()->Count();
    // White's spans come first, then black's. Only the sum and the maximum are taken, so the order
    // does not matter.
    for (const auto& brain : {whiteBrain, blackBrain}) {
        const auto spans = brain->spans();
        figures.spans.insert(figures.spans.end(), spans.begin(), spans.end());
    }
    return figures;
}

// Any value other than the three results, ResultNone included, prints as "unfinished".
const char* resultName(int result) {
    switch (result) {
        case ResultWhiteWon: return "side 0 won";
        case ResultBlackWon: return "side 1 won";
        case ResultDraw: return "draw";
        default: return "unfinished";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Missing arguments take the defaults depth 5, 4 games and seed 1. A given argument goes
    // through atoi, which yields 0 for text that is not a number.
    const int depth = argc > 1 ? std::atoi(argv[1]) : 5;
    const int games = argc > 2 ? std::atoi(argv[2]) : 4;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u;
    std::mt19937 random(seed);
    // The lambda holds the generator by reference, so the hook has to be cleared at the end of
    // main, before `random` goes out of scope. Each draw is masked with kMax before the cast to
    // int.
    platform::Random::setHook([&random] { return static_cast<int>(random() & platform::Random::kMax); });

    double total = 0;
    double slowest = 0;
    size_t searches = 0;
    for (int game = 1; game <= games; ++game) {
        const GameFigures figures = playGame(depth);
        double sum = 0;
        for (const double s : figures.spans) {
            sum += s;
            slowest = std::max(slowest, s);
        }
        total += sum;
        searches += figures.spans.size();
        std::printf("game %d: %s after %zu records, %zu searches, %.3f s searching\n", game,
                    resultName(figures.result), figures.records, figures.spans.size(), sum);
    }
    // The mean in milliseconds covers every search of every game; with no searches (for example
    // games=0) it prints 0. Example: 3 searches taking 0.6 s in total give 200.00 ms.
    std::printf("depth %d: %zu searches, mean %.2f ms, slowest %.2f ms\n", depth, searches,
                searches ? 1000.0 * total / static_cast<double>(searches) : 0.0, 1000.0 * slowest);
    platform::Random::setHook(nullptr);
    return 0;
}
