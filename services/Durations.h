#pragma once
// Game clocks read back from storage. A stored clock is outside input: a damaged or hand-edited
// record may hold any number, and a clock past this bound would only overflow the clock's text
// (and its integer minutes), so values are brought into a sane range before anything uses them.
#include <algorithm>
#include <cmath>
#include <optional>

// The longest a game clock reads: 100 hours, in seconds.
inline constexpr double kLongestGameDuration = 100 * 3600.0;

// A stored clock in seconds: missing, not finite or negative reads 0; beyond the longest, the
// longest.
inline double clampedGameDuration(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return 0.0;
    return std::min(*seconds, kLongestGameDuration);
}
