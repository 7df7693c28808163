/*
 * Gives this copy a local player identity, reports sign-in on the next main-loop pass, and, once a
 * listener is registered, polls the rendezvous folder every second through a run-loop timer. Each
 * found invitation is withdrawn, its sender recorded in PlayerDirectory, and then handed to every
 * live listener. State is guarded by one mutex, but listener calls and file work happen outside
 * it. Weak pointers in posted tasks and the timer keep neither player nor listeners alive.
 */
#include "platform/gamekit/LocalPlayer.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

#include "platform/foundation/Folders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gamekit/Rendezvous.h"

namespace platform {

namespace {

std::string userName() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    // A lookup failure, including an entry too big for the buffer, falls back to $USER, then to
    // empty.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// FNV-1a: a short, stable tag of the data folder.
std::string shortHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    char out[9];
    // Always eight hex digits plus the terminator, which is what out holds.
    std::snprintf(out, sizeof out, "%08x", h);
    return out;
}

constexpr double kInviteCheckInterval = 1.0;

}  // namespace

std::shared_ptr<LocalPlayer> LocalPlayer::local() {
    // Built once on first call, so later changes to the defaults do not alter this player's
    // identity.
    static const auto player = std::make_shared<LocalPlayer>(defaultIdentity());
    return player;
}

PlayerRecord LocalPlayer::defaultIdentity() {
    const auto defaults = UserDefaults::standard();
    const std::string user = userName();
    PlayerRecord record;
    record.playerID = defaults->stringForKey("GameKitPlayerID").value_or("");
    if (record.playerID.empty() && !user.empty())
        record.playerID = "L:" + user + ":" + shortHash(Folders::dataDirectory());
    record.alias = defaults->stringForKey("GameKitPlayerAlias").value_or(user);
    return record;
}

LocalPlayer::LocalPlayer(PlayerRecord identity) : identity_(std::move(identity)) {}

// Cancels the poll timer so it does not outlive the player.
LocalPlayer::~LocalPlayer() { unregisterAllListeners(); }

void LocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    std::weak_ptr<LocalPlayer> weak = weak_from_this();
    // The weak pointer lets a player destroyed before this pass do nothing.
    RunLoop::main().post([weak, handler = std::move(handler)] {
        const auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            // Sign-in succeeds exactly when an identifier exists.
            self->authenticated_ = !self->identity_.playerID.empty();
        }
        // The handler runs even when signed out; it always receives no screen.
        if (handler) handler(nullptr);
    });
}

bool LocalPlayer::isAuthenticated() const {
    std::lock_guard lock(mutex_);
    return authenticated_;
}

std::string LocalPlayer::playerID() const {
    std::lock_guard lock(mutex_);
    return authenticated_ ? identity_.playerID : std::string();
}

std::string LocalPlayer::alias() const {
    std::lock_guard lock(mutex_);
    return identity_.alias;
}

PlayerRecord LocalPlayer::record() const {
    std::lock_guard lock(mutex_);
    return identity_;
}

void LocalPlayer::registerListener(const std::shared_ptr<LocalPlayerListener>& listener) {
    std::lock_guard lock(mutex_);
    // Signing in again registers the same listener again; it still hears each invitation once.
    for (const auto& known : listeners_)
        if (known.lock() == listener) return;
    listeners_.push_back(listener);
    // One timer serves all listeners; a second registration only joins the list.
    if (watchTimer_ != 0) return;
    std::weak_ptr<LocalPlayer> weak = weak_from_this();
    watchTimer_ = RunLoop::main().scheduleTimer(kInviteCheckInterval, [weak] {
        if (const auto self = weak.lock()) self->checkForInvitations();
    });
}

void LocalPlayer::unregisterAllListeners() {
    RunLoop::TaskId timer;
    {
        std::lock_guard lock(mutex_);
        listeners_.clear();
        timer = watchTimer_;
        watchTimer_ = 0;
    }
    // Cancelled after the lock is released, so mutex_ is not held while the run loop is called.
    if (timer != 0) RunLoop::main().cancel(timer);
}

bool LocalPlayer::checkForInvitations() {
    std::vector<std::shared_ptr<LocalPlayerListener>> listeners;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        if (!authenticated_) return false;
        id = identity_.playerID;
        for (const auto& weak : listeners_)
            if (auto l = weak.lock()) listeners.push_back(l);
    }
    // Listeners are copied under the lock and called outside it, so one may call back into this
    // player without deadlocking on the non-recursive mutex.
    if (listeners.empty()) return false;
    const std::string path = Rendezvous::invitePath(id);
    std::optional<Invite> invite;
    {
        // Lines logged by the read and withdraw pass through this player's limiter, since anything
        // of this user's may sit at that place repeatedly.
        const LimitedLogScope limited(watchLog_);
        invite = Rendezvous::read(path);
        if (!invite) return false;
        // An invitation is taken once; the inviting copy keeps waiting on its socket.
        Rendezvous::withdraw(path, invite->token);
    }
    // Recorded in the directory that loadPlayersForIdentifiers searches.
    PlayerDirectory::remember(invite->sender);
    const auto self = shared_from_this();
    for (const auto& l : listeners) l->player(self, *invite);
    return true;
}

void LocalPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                            PlayersCompletion completion) {
    std::vector<PlayerRecord> found;
    for (const auto& id : identifiers)
        if (auto record = PlayerDirectory::find(id)) found.push_back(*record);
    std::optional<GameKitError> error;
    // Only when nothing is found: asking for "a" and "b" with only "a" known gives "a" and no
    // error.
    if (found.empty()) error = MakeGameKitError(GameKitErrorPlayerUnknown, "No such player is known");
    RunLoop::main().post([completion = std::move(completion), found, error] {
        if (completion) completion(found, error);
    });
}

}  // namespace platform
