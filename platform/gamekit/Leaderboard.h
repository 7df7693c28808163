#pragma once
// Leaderboard scores kept in a local JSON file (<store folder>/scores.json), best score per player
// and leaderboard, written atomically. Completions come on the main thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

    // The scores in the text of a scores file, by leaderboard and player: always an object, empty
    // (with a line) when the text is damaged; a value nested deeper than a score is left out, and
    // a number that is no integer in int64_t's range is no score. Every reading of the file goes
    // through these two; the file's fuzz target calls them on any text.
    static nlohmann::json parseScores(std::string_view text);
    static std::optional<int64_t> scoreIn(const nlohmann::json& scores, const std::string& leaderboardID,
                                          const std::string& playerID);
};

}  // namespace platform
