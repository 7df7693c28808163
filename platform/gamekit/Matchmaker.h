#pragma once
// Finds the other copy for a two-player match (see Rendezvous): for an automatic match the first
// copy to come publishes the lobby entry and waits, the next one connects; for an invitation the
// inviting copy publishes an entry for the recipient only and accepts no one else.
// A waiting copy accepts a connection only from a process of this user whose hello carries the
// entry's token (and, for an invitation, the invited player's identifier); others are closed with
// a log line. It serves every connection at once, each with a short time from its connect to say
// hello, so no connection can hold it up; a joining copy removes a lobby entry only when nobody
// waits on its socket any more.
// The work runs on a thread of its own; the completion comes on the main thread, never after
// cancel(). The entry a search published goes when the search ends, when cancel() returns, when
// the Matchmaker is destroyed, and when the process ends the ordinary way.
#include <functional>
#include <memory>
#include <optional>

#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/LocalPlayer.h"
#include "platform/gamekit/Match.h"

namespace platform {

class Matchmaker {
public:
    using Completion = std::function<void(std::shared_ptr<Match>, std::optional<GameKitError>)>;

    explicit Matchmaker(std::shared_ptr<LocalPlayer> player);
    // Stops looking, as cancel() does.
    ~Matchmaker();
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    void findMatch(const MatchRequest& request, Completion completion);
    void joinInvite(const Invite& invite, Completion completion);
    void cancel();

    // How long a waiting copy waits for the other one (real seconds; default 300).
    static void setWaitLimit(double seconds);

private:
    // What the search's thread holds: it may outlive the Matchmaker.
    class Search;
    const std::shared_ptr<Search> search_;
};

}  // namespace platform
