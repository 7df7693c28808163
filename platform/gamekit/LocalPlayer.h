#pragma once
// The signed-in player of this copy. There is no account service: the player is a local identity,
// the "GameKitPlayerID" / "GameKitPlayerAlias" user defaults when set, else made from the user
// name and the data folder, so two copies with their own data folders are two players. Signing in
// always succeeds and hands over no sign-in screen. Once a listener is registered, the rendezvous
// folder is looked at every second for an invitation to this player; one found is accepted. The
// lines those looks cause go through a LogLimiter of the player's own: what lies at the
// invitation's place is any process's of this user to put there, again and again.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gamekit/GameKitScreen.h"
#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/LocalPlayerListener.h"

namespace platform {

class LocalPlayer : public std::enable_shared_from_this<LocalPlayer> {
public:
    using AuthenticateHandler = std::function<void(std::shared_ptr<GameKitScreen> signInScreen)>;
    using PlayersCompletion = std::function<void(std::vector<PlayerRecord>, std::optional<GameKitError>)>;

    // The process-wide local player with the default identity.
    static std::shared_ptr<LocalPlayer> local();
    static PlayerRecord defaultIdentity();

    explicit LocalPlayer(PlayerRecord identity);
    ~LocalPlayer();

    // Stores the handler and signs in on the next main-loop pass; the handler then runs with no
    // sign-in screen. An empty identity stays signed out.
    void setAuthenticateHandler(AuthenticateHandler handler);
    bool isAuthenticated() const;
    // The identifier, empty while signed out.
    std::string playerID() const;
    std::string alias() const;
    PlayerRecord record() const;

    void registerListener(const std::shared_ptr<LocalPlayerListener>& listener);
    void unregisterAllListeners();
    // Looks once for an invitation to this player and delivers it; true when one was found.
    bool checkForInvitations();

    // Player records of players met before (on the main loop); an error when none is known.
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersCompletion completion);

private:
    mutable std::mutex mutex_;
    PlayerRecord identity_;
    bool authenticated_ = false;
    std::vector<std::weak_ptr<LocalPlayerListener>> listeners_;
    RunLoop::TaskId watchTimer_ = 0;
    const std::shared_ptr<LogLimiter> watchLog_ = std::make_shared<LogLimiter>("what lies at the invitation's place");
};

}  // namespace platform
