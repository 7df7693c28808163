#pragma once
// A property a fuzz target checks of what the code made of its input: a broken one ends the run as
// a crash, so that libFuzzer keeps the input and the replay test fails on it.
#include <cstdlib>

namespace fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzz
