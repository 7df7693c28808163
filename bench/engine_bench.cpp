// engine-bench [level] [--levels]: searches a fixed set of positions at a difficulty level (a search
// to that depth, default 8), each from a fresh engine state, and prints per position and in total
// the nodes, the time, the rate and the move. The total node count is the engine's signature: it
// changes only when the search (or what it calls) does. With --levels it also times every position
// at the levels 2 to 8 and prints the median and the longest move time per level.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Fen.h"
#include "engine/MoveGen.h"
#include "engine/RootSearch.h"
#include "engine/Search.h"

namespace {

// Benchmarks the chess engine by searching each position of kPositions from a reset engine state
// and printing per position and in total the nodes, time, rate, move in SAN and the engine's
// result text. main parses the level and --levels, initialises the engine, and runs print_level
// with evaluation statistics collection on. If --levels was given, it then runs print_levels with
// collection off. search is the one place that resets the engine, times engine_best_move and reads
// the global node counters, so every figure belongs to a single position.
struct BenchPosition {
    const char* name;
    const char* fen;
};

// Positions are searched in array order. print_level keeps the slowest one as a 0-based index into
// this array.
const BenchPosition kPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"ruy lopez", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"sicilian", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    {"queen's gambit", "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"italian middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"yugoslav attack", "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9"},
    {"queen's gambit middlegame", "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 9"},
    {"opposite castling", "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13"},
    {"closed ruy lopez", "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 w - - 0 13"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"scholar's mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"},
    {"rook and pawns", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"king and pawn", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"},
    {"back rank", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"},
    {"rook ending", "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 w - - 0 1"},
    {"pawn ending", "8/8/4kpp1/3p4/p2P1P2/P3K1P1/8/8 w - - 0 1"},
    {"king and queen", "8/8/8/3k4/8/8/8/3QK3 w - - 0 1"},
    {"blocked pawns", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"},
    {"many queens", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"},
};

// A move of 0 means the engine gave no move; san is then "(none)".
struct Result {
    EngineMove move = 0;
    uint64_t nodes = 0;
    double seconds = 0;
    std::string san;
    std::string text;
};

// A benchmark, not game code: it measures real time.
Result search(const BenchPosition& position, int level) {
    // Each search starts from a reset engine, so the node count of one position does not depend on
    // which positions were searched before it.
    engine_reset_for_tests();
    Result result;
    const auto start = std::chrono::steady_clock::now();
    // Level 1 searches (when it searches) at depth 2; every other level is its depth.
    result.move = engine_best_move(position.fen, level == 1 ? 2 : level);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Nodes are the main search count plus the quiescence count, both read straight after the
    // search.
    result.nodes = search_nodes + quiescence_nodes;
    result.text = engine_result_text();
    // The SAN text is formatted on a fresh position parsed from the same FEN, which is freed right
    // after.
    EnginePosition* pos = position_from_fen(position.fen);
    result.san = result.move ? format_san(pos, result.move) : "(none)";
    position_free(pos);
    return result;
}

// A zero time gives a rate of 0 instead of a division by zero.
double rate(uint64_t nodes, double seconds) { return seconds > 0 ? nodes / seconds : 0; }

void print_level(int level) {
    std::printf("engine-bench: %zu positions at level %d (fresh engine state for each)\n\n",
                std::size(kPositions), level);
    std::printf("%-3s %-26s %-8s %12s %9s %11s  %s\n", "#", "position", "move", "nodes", "time s", "nodes/s",
                "result");
    uint64_t total_nodes = 0;
    double total_seconds = 0;
    int slowest = 0;
    // Starting below any real time makes the first position the slowest even at 0 s. As kPositions
    // is not empty, `slowest` always indexes a real entry.
    double slowest_seconds = -1;
    EvalLookupStats lookups;
    int index = 0;
    for (const BenchPosition& position : kPositions) {
        // eval_stats is cleared before each search and its counts are added to `lookups` after it,
        // so `lookups` holds the totals over all positions.
        eval_stats = EvalLookupStats{};
        const Result r = search(position, level);
        lookups.evaluations += eval_stats.evaluations;
        lookups.eval_cache_hits += eval_stats.eval_cache_hits;
        lookups.pawn_probes += eval_stats.pawn_probes;
        lookups.pawn_hits += eval_stats.pawn_hits;
        total_nodes += r.nodes;
        total_seconds += r.seconds;
        if (r.seconds > slowest_seconds) {
            slowest_seconds = r.seconds;
            slowest = index;
        }
        // The ++index in the call prints a 1-based number, while `slowest` above stored the
        // 0-based index before the increment.
        std::printf("%-3d %-26s %-8s %12llu %9.3f %11.0f  %s\n", ++index, position.name, r.san.c_str(),
                    static_cast<unsigned long long>(r.nodes), r.seconds, rate(r.nodes, r.seconds), r.text.c_str());
    }
    std::printf("\ntotal nodes %llu (signature), time %.3f s, %.0f nodes/s\n",
                static_cast<unsigned long long>(total_nodes), total_seconds, rate(total_nodes, total_seconds));
    std::printf("slowest position: %s, %.3f s\n", kPositions[slowest].name, slowest_seconds);
    // Percentages are printed only when both denominators are nonzero. Example: 200 cache hits out
    // of 1000 evaluations print as 20.0%.
    if (lookups.evaluations > 0 && lookups.pawn_probes > 0) {
        std::printf("static evaluations %llu: evaluation cache hits %.1f%%, pawn hash hits %.1f%% of %llu probes\n",
                    static_cast<unsigned long long>(lookups.evaluations),
                    100.0 * lookups.eval_cache_hits / lookups.evaluations,
                    100.0 * lookups.pawn_hits / lookups.pawn_probes,
                    static_cast<unsigned long long>(lookups.pawn_probes));
    }
}

// For each level from 2 to 8, every position is searched from a reset engine; the level's median
// and longest time are printed with the name of the slowest position.
void print_levels() {
    std::printf("\nmove time per level over the %zu positions (fresh engine state for each)\n\n",
                std::size(kPositions));
    std::printf("%-6s %10s %10s  %s\n", "level", "median s", "max s", "slowest position");
    for (int level = 2; level <= 8; ++level) {
        std::vector<double> times;
        double longest = -1;
        const char* slowest = "";
        for (const BenchPosition& position : kPositions) {
            const Result r = search(position, level);
            times.push_back(r.seconds);
            if (r.seconds > longest) {
                longest = r.seconds;
                slowest = position.name;
            }
        }
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        // With the 20 positions, n is even, so the median is the mean of times[9] and times[10]
        // after sorting. An odd n takes the middle element.
        const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        std::printf("%-6d %10.4f %10.4f  %s\n", level, median, longest, slowest);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int level = 8;
    bool levels = false;
    // Arguments may come in any order. Every argument other than "--levels" is read as the level,
    // and the last one wins. A level outside 1 to 20, including 0 from text that is not a number,
    // prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0) {
            levels = true;
        } else {
            level = std::atoi(argv[i]);
            if (level < 1 || level > 20) {
                std::fprintf(stderr, "usage: engine-bench [level 1-20] [--levels]\n");
                return 2;
            }
        }
    }
    engine_init();
    // Collection is on only around print_level, so eval_stats is filled only during that run;
    // print_levels runs with it off.
    collect_eval_stats = true;
    print_level(level);
    collect_eval_stats = false;
    if (levels) print_levels();
    return 0;
}
