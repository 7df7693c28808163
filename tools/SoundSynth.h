#pragma once
// The game's sound effects, synthesised: a wooden click for a move, a tick for a selection, a
// paper rustle for dialogs, a chime for a promotion and short tunes for the results.
#include <string>
#include <vector>

namespace assets {

constexpr int kSampleRate = 44100;

// The effects by name: "Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost".
const std::vector<std::string>& soundNames();
// Mono samples in -1..1, peak at most 0.8, starting and ending at silence.
std::vector<float> synthesise(const std::string& name);
// 16-bit PCM in a CAF container at 44.1 kHz.
bool writeCaf(const std::string& path, const std::vector<float>& samples);

}  // namespace assets
