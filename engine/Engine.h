#pragma once
// Engine entry points. engine_init builds the tables and keys once; the queries below parse
// their own position and write no process-wide state, so they may run beside a search.
#include <vector>
#include <string>

// Idempotent and thread-safe (std::call_once).
void engine_init();
// 1 when either king stands in check in the position, else 0 (also for unreadable text).
int engine_is_check(const char* fen);
// Every legal move of the side to move, in generation order (empty for unreadable text).
void engine_legal_moves(std::vector<int>& out, const char* fen);

// The computer's move. engine_set_depth keeps the depth for the one-argument engine_best_move.
// engine_best_move searches the position to `depth` (iterations 1 to depth - 1) and returns the
// move word, or 0 when the side to move has no legal move. One search runs at a time: a call holds
// the search lock for its whole run, so a second caller waits; the queries above never wait.
void engine_set_depth(int depth);
int engine_best_move(const char* fen);
int engine_best_move(const char* fen, int depth);
// The result text of the last search ("mate", "stalemate", "forced move" or the principal
// variation with its score).
std::string engine_result_text();
// Test-only: forgets everything kept between searches (transposition table and its generation,
// last result, simulated clock), so that a position and a depth always give the same search.
void engine_reset_for_tests();
