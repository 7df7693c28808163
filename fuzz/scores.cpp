// The scores file as it lies in the store folder (scores.json), read by the leaderboard. Every
// score it gives must be the integer the file holds, and whatever is read is written back with the
// next reported score: the writer must take it, and it must read back as the same scores.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/Require.h"
#include "platform/foundation/Log.h"
#include "platform/gamekit/Leaderboard.h"

namespace {

using fuzz::require;
using platform::Leaderboard;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::setLogSink([](const std::string&) {});  // every damaged file says so
        return true;
    }();
    (void)quiet;
    auto scores = Leaderboard::parseScores(std::string_view(reinterpret_cast<const char*>(data), size));
    require(scores.is_object());
    for (const auto& [board, players] : scores.items()) {
        if (!players.is_object()) continue;
        for (const auto& [player, value] : players.items()) {
            const auto score = Leaderboard::scoreIn(scores, board, player);
            // Integers are written as their digits, so the two texts agree exactly.
            if (score) require(std::to_string(*score) == value.dump());
            // Only what is no integer, or one beyond a score's range, reads as none.
            else
                require(!value.is_number_integer() ||
                        (value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX));
        }
    }

    // As a report of a new best score writes the file.
    auto& board = scores["wins"];
    if (!board.is_object()) board = nlohmann::json::object();
    board["fuzz"] = int64_t{7};
    const std::string written = scores.dump(1);
    const auto again = Leaderboard::parseScores(written);
    require(again == scores);
    require(Leaderboard::scoreIn(again, "wins", "fuzz") == 7);
    return 0;
}
