/*
 * Keeps each player's best score per leaderboard in one JSON object of leaderboards, each mapping
 * player identifiers to integers. Every read opens the store folder, takes the file only when it
 * is this user's own, and parses it within two levels, so a damaged file reads as no scores. One
 * mutex covers each read and each report's read, change and write, so reports from threads of this
 * process never lose each other. The file work runs on the caller's thread; only completions are
 * posted to the main loop.
 */
#include "platform/gamekit/Leaderboard.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/JsonField.h"

namespace platform {

namespace {

std::mutex gMutex;

constexpr const char* kScoreFile = "scores.json";
// Leaderboards holding players' scores: nothing lies inside a third table or list.
constexpr int kScoreNesting = 2;

// The scores kept in the open store `folder` (none when there is no folder).
nlohmann::json readScores(const OwnedFd& folder) {
    // A file over 4 MiB yields no text and so reads as an empty object, the same as a missing
    // folder or file.
    const auto file = folder ? GameKitFolders::readOwnFile(folder.get(), kScoreFile, 4 << 20) : std::nullopt;
    if (!file || !file->text) return nlohmann::json::object();
    return Leaderboard::parseScores(*file->text);
}

// The score a stored value gives: an integer in a score's range. One beyond it, which only an
// edited file holds, would otherwise read as a negative score.
std::optional<int64_t> scoreValue(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    // An unsigned value above INT64_MAX would wrap to a negative int64_t, so it is refused.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}) return std::nullopt;
    return value.get<int64_t>();
}

}  // namespace

nlohmann::json Leaderboard::parseScores(std::string_view text) {
    auto json = JsonWithinNesting(text, kScoreNesting);
    if (!json.is_object()) {
        Log("Score file damaged; read as empty");
        return nlohmann::json::object();
    }
    return json;
}

std::optional<int64_t> Leaderboard::scoreIn(const nlohmann::json& scores, const std::string& leaderboardID,
                                            const std::string& playerID) {
    const auto b = scores.find(leaderboardID);
    // A leaderboard stored as something other than an object holds no scores.
    if (b == scores.end() || !b->is_object()) return std::nullopt;
    const auto p = b->find(playerID);
    return p == b->end() ? std::nullopt : scoreValue(*p);
}

std::string Leaderboard::path() { return GameKitFolders::storeDirectory() + "/" + kScoreFile; }

std::optional<int64_t> Leaderboard::scoreOf(const std::string& leaderboardID, const std::string& playerID) {
    std::lock_guard lock(gMutex);
    // The folder is not created here, so a store never written reads as no score.
    return scoreIn(readScores(GameKitFolders::openStoreDirectory(false)), leaderboardID, playerID);
}

std::vector<std::pair<std::string, int64_t>> Leaderboard::entries(const std::string& leaderboardID) {
    std::vector<std::pair<std::string, int64_t>> out;
    std::lock_guard lock(gMutex);
    const auto scores = readScores(GameKitFolders::openStoreDirectory(false));
    const auto b = scores.find(leaderboardID);
    if (b == scores.end() || !b->is_object()) return out;
    // Values that are not integer scores are skipped, not reported as errors.
    for (auto it = b->begin(); it != b->end(); ++it)
        if (const auto score = scoreValue(*it)) out.emplace_back(it.key(), *score);
    // Highest first; ties keep the object's own key order, so {"a":5,"b":9,"c":5} gives b 9, a 5,
    // c 5.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

void Leaderboard::loadScore(const std::string& leaderboardID, const std::string& playerID, LoadCompletion completion) {
    // Read at once on the caller's thread; the completion later gets this value and never an
    // error.
    const auto score = scoreOf(leaderboardID, playerID);
    RunLoop::main().post([completion = std::move(completion), score] {
        if (completion) completion(score, std::nullopt);
    });
}

void Leaderboard::reportScore(const std::string& leaderboardID, const std::string& playerID, int64_t value,
                              ReportCompletion completion) {
    std::optional<GameKitError> error;
    {
        std::lock_guard lock(gMutex);
        // Read and written in one folder, the one checked.
        const OwnedFd folder = GameKitFolders::openStoreDirectory(true);
        auto scores = readScores(folder);
        const auto old = scoreIn(scores, leaderboardID, playerID);
        // Only a strictly higher value is written: with 120 stored, reporting 100 or 120 changes
        // nothing and completes with no error.
        if (!old || value > *old) {
            // A leaderboard entry of another kind is replaced by an empty object before the
            // player's score goes in.
            if (!scores[leaderboardID].is_object()) scores[leaderboardID] = nlohmann::json::object();
            scores[leaderboardID][playerID] = value;
            // A folder that could not be opened or made counts as a failed write.
            if (!folder || !GameKitFolders::writeFileAtomically(folder.get(), kScoreFile, scores.dump(1)))
                error = MakeGameKitError(GameKitErrorStorage, "The score could not be stored");
        }
    }
    RunLoop::main().post([completion = std::move(completion), error] {
        if (completion) completion(error);
    });
}

}  // namespace platform
