#pragma once
// Game clocks as stored and shown. The clocks only measure: a game may stay open for days or
// months. A stored clock is outside input, though: a damaged or hand-edited record may hold any
// number. So only what cannot be shown or stored is bounded: not a number, infinite or negative
// reads 0, and a clock beyond what the clock's minutes text holds (six digits, about 694 days;
// far inside a 64-bit count of seconds) reads as that longest clock.
#include <algorithm>
#include <cmath>
#include <optional>

// The longest a game clock reads: 999999 minutes and 59 seconds.
inline constexpr double kLongestGameDuration = 999999 * 60.0 + 59;

// A stored or shown clock in seconds: missing, not finite or negative reads 0; beyond the
// longest, the longest.
inline double clampedGameDuration(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return 0.0;
    return std::min(*seconds, kLongestGameDuration);
}
