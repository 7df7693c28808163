#pragma once

#include "engine/EnginePosition.h"

// Exchange values of the static exchange evaluation, indexed by piece kind (0 = none).
extern const int exchange_values[7];

// Material balance of the exchange a move starts on its to square, each side recapturing with
// its least valuable attacker and free to stop; in exchange_values units.
int static_exchange_eval(const EnginePosition* position, EngineMove move);
