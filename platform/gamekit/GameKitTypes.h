#pragma once
// Small value types of the GameKit stand-in: errors, player records, match requests, invitations
// and the connection states a match reports.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct GameKitError {
    int code = 0;
    std::string localizedDescription;
    std::string description;
};

// Error codes the stand-in reports; -1009 is the platform's "not connected to the internet".
inline constexpr int GameKitErrorNotConnected = -1009;
inline constexpr int GameKitErrorCancelled = 2;
inline constexpr int GameKitErrorNotAuthenticated = 6;
inline constexpr int GameKitErrorPlayerUnknown = 8;
inline constexpr int GameKitErrorMatchFailed = 13;
inline constexpr int GameKitErrorStorage = 100;

GameKitError MakeGameKitError(int code, const std::string& text);

struct PlayerRecord {
    std::string playerID;
    std::string alias;
};

struct MatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    int defaultNumberOfPlayers = 2;
    // Player identifiers to invite; empty for an automatic match with whoever comes.
    std::vector<std::string> recipients;
};

// An invitation found for the local player: who waits, and the token it wants, which also names
// the socket on which it waits (see Rendezvous).
struct Invite {
    PlayerRecord sender;
    std::string token;
};

inline constexpr int MatchSendDataReliable = 0;

inline constexpr int PlayerStateUnknown = 0;
inline constexpr int PlayerStateConnected = 1;
inline constexpr int PlayerStateDisconnected = 2;

}  // namespace platform
