/*
 * A single engine guarded by one mutex, seeded with 1 until seed() is called, serves every call. A
 * set hook replaces the engine's output entirely, and seed() leaves the hook in place.
 */
#include "platform/foundation/Random.h"

#include <mutex>
#include <random>

namespace platform {
namespace {
struct State {
    std::mutex mutex;
    std::mt19937 engine{1};
    std::function<int()> hook;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

int Random::next() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.hook) return s.hook();
    // Masking keeps the low 31 bits, so the value lies in [0, kMax].
    return static_cast<int>(s.engine() & kMax);
}

int Random::uniform(int bound) {
    if (bound <= 0) return 0;
    return next() % bound;
}

void Random::seed(uint32_t seed) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}

void Random::setHook(std::function<int()> hook) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.hook = std::move(hook);
}

}  // namespace platform
