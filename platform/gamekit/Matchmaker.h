#pragma once
// Finds the other copy for a two-player match (see Rendezvous): for an automatic match the first
// copy to come publishes the lobby entry and waits, the next one connects; for an invitation the
// inviting copy publishes an entry for the recipient only and accepts no one else.
// A waiting copy accepts a connection only from a process of this user whose hello carries the
// entry's token (and, for an invitation, the invited player's identifier); others are closed with
// a log line. It serves every connection at once, each with a short time from its connect to say
// hello, so no connection can hold it up; a joining copy removes a lobby entry only when nobody
// waits on its socket any more.
// A joining copy gives a host kConnectLimit to take its connection and then kHelloLimit for the
// host's whole hello; a host that takes longer (stopped, frozen, or trickling its bytes) is not
// answering, as a host that refuses is. Such a host keeps its entry, and the search passes it over
// from then on, meeting or waiting in the lobby's next place instead. Every wait of a search,
// joining or waiting, also ends at once at cancel() and when a stop is asked of the program
// (StopRequest): a search that a stop ended reports nothing, as a cancelled one.
// The lines about connections a waiting copy turns away go through a LogLimiter of the search's
// own: another process can cause them at will.
// The work runs on a thread of its own; the completion comes on the main thread, never after
// cancel(). The entry a search published goes when the search ends, when cancel() returns, when
// the Matchmaker is destroyed, and when the process ends the ordinary way.
#include <cstddef>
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

    // A joining copy's limits (seconds of platform::Clock): for the host to take the connection,
    // then for the host's whole hello, counted from before the joiner's own hello is sent.
    static constexpr double kConnectLimit = 3.0;
    static constexpr double kHelloLimit = 2.0;
    // Connections whose hello a waiting copy still awaits, served at once; when more come, the
    // oldest goes.
    static constexpr size_t kMaxWaitingConnections = 16;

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
