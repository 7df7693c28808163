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

// The evaluation's terms from white's view, for tests and tuning.
struct EvalTrace {
    int pawn_structure;  // pawn hash score (placement, doubled, isolated, backward, duo, majority)
    int material;
    int king_safety;     // shelter against attacking potential
    int passed_pawns;    // per-pawn passed terms of both sides
    int unstoppable;     // pawn race
    int outside_passer;
    int trapped_bishops;
    int development;
    int kings;
    int knights;
    int bishops;         // pair bonus included
    int rooks;
    int queens;
    bool opposite_bishops;  // the 4/5 scaling applied
    int total;           // unrounded white-view score, scaling included
};

// The unrounded white-view score with every term, bypassing the evaluation cache and leaving
// the lazy margin alone (the pawn hash is still used).
int evaluate_traced(const EnginePosition* position, EvalTrace* trace);
