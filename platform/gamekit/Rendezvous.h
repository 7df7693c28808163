#pragma once
// How two copies of this user's program find each other: the copy that waits listens on a
// Unix-domain socket in the private rendezvous folder and publishes a small entry beside it (its
// player and a one-time token, which also names the socket), in one of the lobby's places for
// whoever comes or "invite-<hex of the recipient>.json" for one invited player. The other copy reads
// the entry, connects to the socket and shows the token. Only this user may enter the folder, so no other
// user can reach a waiting copy, nor bind the name of one that has gone; both ends also have the
// system confirm that the peer runs as this user. A socket whose copy has gone refuses every
// connection, so a left-over entry is recognised as such, never taken for a waiting copy, and
// removed.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/OwnedFd.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class Rendezvous {
public:
    static constexpr const char* kMagic = "chess-gamekit-1";
    static constexpr size_t kMaxEntryBytes = 2048;

    // The lobby's places: "lobby.json", where every search looks first, then "lobby-1.json" and on,
    // where a search goes past the entries of hosts that did not take its connection (a copy that is
    // stopped keeps its entry, and would otherwise keep every search from meeting another).
    static std::string lobbyPath(size_t place = 0);
    static std::string invitePath(const std::string& recipientID);

    // Each of these opens the entry's folder once, checks that open folder and reaches the entry
    // relative to it, so a folder swapped for a link in between is never used.
    // Publishes the entry only when the place is free; false when taken or not writable.
    static bool publish(const std::string& path, const Invite& entry);
    // The entry at `path`, or nothing when missing, not trusted or unreadable. An entry of this
    // user's own that cannot be read as one (empty, malformed, too long, open to other users'
    // writes, or no regular file at all: a link, a pipe, a folder) is taken away on the way, once,
    // with a line, so that a new entry can take its place: a link itself, never what it names; a
    // folder that holds anything is kept aside under the entry's name and ".aside" rather than
    // destroyed, one at a time (another stays where it is while one is kept).
    static std::optional<Invite> read(const std::string& path);
    // Removes the entry when it still holds `token` (a newer entry of another copy stays).
    static void withdraw(const std::string& path, const std::string& token);
    // 128 random bits as hex, from the system's entropy source.
    static std::string newToken();

    static std::string toJson(const Invite& entry);
    static std::optional<Invite> fromJson(const std::string& text);

    // The name, in the rendezvous folder, of the socket on which the publisher of `entry` waits.
    static std::string socketName(const Invite& entry);

    // The outcome of connecting to the copy that published an entry.
    struct Visit {
        OwnedFd fd;             // connected to a peer that the system reports as this user
        bool leftOver = false;  // nobody waits on the entry's socket any more; its file is removed
        bool late = false;      // the host took no connection by the deadline: not answering
    };
    // Connects by `deadline` (platform::Clock's time). A host that is alive but takes no connection
    // (stopped, or frozen with its queue full) is tried again until then; a stop or `cancel`
    // turning readable (as for MatchWire::waitStep) ends the wait at once, with no outcome.
    static Visit visit(const Invite& entry, double deadline, int cancel);
};

// A copy waiting for another: a socket listening in the entry's folder and the published entry
// that names it. Both go, entry first, at withdraw(), when the object is destroyed, and when the
// process ends the ordinary way (exit or a return from main), whichever comes first; only a copy
// killed outright leaves them, and the next copy to visit the entry removes them.
class HostedEntry {
public:
    // Listens (with room for `backlog` connections) and publishes `entry` at `path`. Nothing when
    // the socket cannot be made or the process is ending; nothing with `taken` when the entry
    // cannot be published (another copy was faster).
    static std::shared_ptr<HostedEntry> open(const std::string& path, const Invite& entry, int backlog, bool& taken);
    ~HostedEntry();
    HostedEntry(const HostedEntry&) = delete;
    HostedEntry& operator=(const HostedEntry&) = delete;

    // The listening socket; it stays open until the object is destroyed.
    int listener() const { return listener_.get(); }
    // Removes the entry (while it is still this one) and the socket's name; from any thread, once
    // or more. Nobody can connect afterwards; connections already made wait to be accepted.
    void withdraw();

private:
    struct Registry;
    static Registry& registry();
    static void withdrawAllAtExit();
    HostedEntry(OwnedFd folder, std::string name, GameKitFolders::OwnFile published, OwnedFd listener,
                std::string socket);
    void withdrawLocked();

    const OwnedFd folder_;
    const std::string name_;                   // the entry's name in folder_
    const GameKitFolders::OwnFile published_;  // the entry's file, as published
    const OwnedFd listener_;
    const std::string socket_;  // the socket's name in folder_
    bool withdrawn_ = false;    // guarded by the registry of open entries
};

// Players met in matches, kept in the copy's store folder, so records can be loaded by identifier.
class PlayerDirectory {
public:
    static void remember(const PlayerRecord& player);
    static std::optional<PlayerRecord> find(const std::string& playerID);

    // The players in the text of the directory file, aliases by identifier: always an object,
    // empty when the text is none, with any value nested deeper than an alias left out. Both calls
    // above read the file through it; the file's fuzz target calls it on any text.
    static nlohmann::json parse(std::string_view text);
};

}  // namespace platform
