#pragma once
// How two copies find each other: the copy that waits publishes a small entry (its player, the
// loopback port it listens on, a one-time token) in the private rendezvous folder, "lobby.json"
// for whoever comes or "invite-<hex of the recipient>.json" for one invited player. The other copy
// reads the entry, connects to 127.0.0.1 on that port and proves with the token that it could read
// this user's private folder. Nothing is ever sent to an address other than 127.0.0.1.
#include <optional>
#include <string>

#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class Rendezvous {
public:
    static constexpr const char* kMagic = "chess-gamekit-1";
    static constexpr size_t kMaxEntryBytes = 2048;

    static std::string lobbyPath();
    static std::string invitePath(const std::string& recipientID);

    // Each of these opens the entry's folder once, checks that open folder and reaches the entry
    // relative to it, so a folder swapped for a link in between is never used.
    // Publishes the entry only when the place is free; false when taken or not writable.
    static bool publish(const std::string& path, const Invite& entry);
    // The entry at `path`, or nothing when missing or malformed.
    static std::optional<Invite> read(const std::string& path);
    // Removes the entry when it still holds `token` (a newer entry of another copy stays).
    static void withdraw(const std::string& path, const std::string& token);
    // 128 random bits as hex, from the system's entropy source.
    static std::string newToken();

    static std::string toJson(const Invite& entry);
    static std::optional<Invite> fromJson(const std::string& text);
};

// Players met in matches, kept in the copy's store folder, so records can be loaded by identifier.
class PlayerDirectory {
public:
    static void remember(const PlayerRecord& player);
    static std::optional<PlayerRecord> find(const std::string& playerID);
};

}  // namespace platform
