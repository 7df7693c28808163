#pragma once
// Finds the other copy for a two-player match over loopback (see Rendezvous): for an automatic
// match the first copy to come publishes the lobby entry and waits, the next one connects; for an
// invitation the inviting copy publishes an entry for the recipient only and accepts no one else.
// A waiting copy accepts a connection only from 127.0.0.1 whose hello carries the entry's token
// (and, for an invitation, the invited player's identifier); others are closed with a log line.
// It serves every connection at once, each with a short time from its connect to say hello, so
// no other local user can hold it up; a joining copy removes a lobby entry only when nobody
// listens on its port any more.
// The work runs on a thread of its own; the completion comes on the main thread, never after
// cancel().
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/OwnedFd.h"
#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/LocalPlayer.h"
#include "platform/gamekit/Match.h"

namespace platform {

class Matchmaker : public std::enable_shared_from_this<Matchmaker> {
public:
    using Completion = std::function<void(std::shared_ptr<Match>, std::optional<GameKitError>)>;

    explicit Matchmaker(std::shared_ptr<LocalPlayer> player) : player_(std::move(player)) {}

    void findMatch(const MatchRequest& request, Completion completion);
    void joinInvite(const Invite& invite, Completion completion);
    void cancel();

    // How long a waiting copy waits for the other one (real seconds; default 300).
    static void setWaitLimit(double seconds);

private:
    // The peer's connection, or none; `retry` when another copy published its entry first.
    OwnedFd hostAndWait(const MatchRequest& request, PlayerRecord& peer, bool& retry);
    OwnedFd acceptPeer(int listener, const std::string& token, const MatchRequest& request, PlayerRecord& peer);
    // A search whose thread the system refused ends with an error, on the main thread.
    void refuse(const Completion& completion);
    void finish(const Completion& completion, OwnedFd fd, const PlayerRecord& peer, std::optional<GameKitError> error);

    std::shared_ptr<LocalPlayer> player_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
