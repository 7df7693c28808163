#pragma once
// The process-wide pseudo-random source that stands in for rand()/srand(). It starts from the same
// default seed at every launch, like the C library's generator; tests can fix it with a hook.
#include <cstdint>
#include <functional>

namespace platform {

class Random {
public:
    static constexpr int kMax = 0x7fffffff;  // like RAND_MAX

    // A value in [0, kMax].
    static int next();
    // A value in [0, bound) for bound > 0, else 0.
    static int uniform(int bound);
    static void seed(uint32_t seed);

    // Test hook: every next() returns hook() instead (nullptr removes it).
    static void setHook(std::function<int()> hook);
};

}  // namespace platform
