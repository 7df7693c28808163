#pragma once

#include "engine/EnginePosition.h"

// Result codes, shared with the transposition table probe.
enum RecognizerResult { RECOGNIZED_EXACT = 0, RECOGNIZED_LOWER = 1, RECOGNIZED_UPPER = 2, RECOGNIZED_NONE = 4 };

// Fills the recognizer tables; idempotent.
void init_recognizers();

// Settles or bounds the score of some material combinations. Returns one of RecognizerResult;
// *score is from the side to move's view and is written only for codes 0-2.
int probe_recognizers(const EnginePosition* position, int* score);
