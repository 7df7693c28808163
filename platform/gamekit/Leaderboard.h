#pragma once
// Leaderboard scores kept in a local JSON file (<store folder>/scores.json), best score per player
// and leaderboard, written atomically. Completions come on the main thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class Leaderboard {
public:
    using LoadCompletion = std::function<void(std::optional<int64_t> score, std::optional<GameKitError> error)>;
    using ReportCompletion = std::function<void(std::optional<GameKitError> error)>;

    // The player's score (none when never reported).
    static void loadScore(const std::string& leaderboardID, const std::string& playerID, LoadCompletion completion);
    // Keeps the value when it beats the stored one.
    static void reportScore(const std::string& leaderboardID, const std::string& playerID, int64_t value,
                            ReportCompletion completion);

    static std::optional<int64_t> scoreOf(const std::string& leaderboardID, const std::string& playerID);
    static std::vector<std::pair<std::string, int64_t>> entries(const std::string& leaderboardID);
    static std::string path();
};

}  // namespace platform
