#pragma once
// Engine entry points. engine_init builds the tables and keys once; the queries below parse
// their own position and write no process-wide state, so they may run beside a search.
#include <vector>

// Idempotent and thread-safe (std::call_once).
void engine_init();
// 1 when either king stands in check in the position, else 0 (also for unreadable text).
int engine_is_check(const char* fen);
// Every legal move of the side to move, in generation order (empty for unreadable text).
void engine_legal_moves(std::vector<int>& out, const char* fen);
