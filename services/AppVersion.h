#pragma once
// Product configuration and the user-defaults store that holds the program's settings.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaults.h"

class AppVersion {
public:
    static std::string appName() { return "Chess"; }
    static std::string appID() { return "1000000000"; }
    static std::string leaderboardID() { return "chess.leaderboard.wins"; }
    // No shared application-group container is used.
    static std::optional<std::string> dataContainerIdentifier() { return std::nullopt; }
    // The store's page of an app, and the maker's pages of board games and of apps (placeholders).
    static std::string appStoreURL(const std::string& appID) { return "https://apps.example/app/id" + appID; }
    static std::string boardGamesURL() { return "https://chess-app.example/board-games"; }
    static std::string moreAppsURL() { return "https://chess-app.example/apps"; }

    // The suite named by dataContainerIdentifier() when there is one, else the standard store.
    static std::shared_ptr<platform::UserDefaults> userDefaults();
};
