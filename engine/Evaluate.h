#pragma once

#include "engine/EnginePosition.h"

// Expected size of the positional part of the score; read by the search for futility and delta
// pruning, and drifted by evaluate_position towards the differences it actually sees.
extern int lazy_margin;

// Per-search set-up from the root position: pawn placement values, development switch, empty
// evaluation caches, lazy margin back to its start value.
void prepare_search(const EnginePosition* position);

// Static score from the side to move's view, in engine units (pawn = 1000), a multiple of 16.
int evaluate_position(const EnginePosition* position);
