/*
 * Carries out the link's sign-in, matchmaking, match events, stored identifiers, voice chat, score
 * keeping and screen presentation. Deferred steps go through later(), which posts to the main run
 * loop and holds the link weakly, so queued work is skipped once the link is gone.
 * registerDelegate() installs the sign-in handler one second later, and handleLoginNotification()
 * then loads the score and stored opponent, and either opens the matchmaking screen asked for
 * before sign-in or reconnects. A found match becomes current through setCurrentMatch(), which
 * disconnects the displaced one outside matchMutex_. Scores are kept per player in the defaults
 * store and on the leaderboard, and the larger of the two is the base for each addition.
 */
#include "gamecenter/GameCenter.h"

#include <algorithm>
#include <limits>

#include "core/CheckersGameJudge.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gamekit/GameCenterViewController.h"
#include "platform/gamekit/Leaderboard.h"
#include "platform/gamekit/MatchmakerViewController.h"
#include "services/AppVersion.h"
#include "services/DefaultsKeys.h"

using platform::Log;
using platform::RunLoop;

namespace {

// Given once to a player whose stored count and loaded leaderboard score are both below it: with
// both at 0, the count and the leaderboard are set to 20.
constexpr int kInitialScore = 20;
// addScorePoints() ignores any single addition above this: 100001 points leave the score as it
// was, while 100000 are added.
constexpr int kMaxScorePoints = 100000;

// Asks for exactly two players, because the minimum, maximum and default are all 2.
platform::MatchRequest twoPlayerRequest() {
    platform::MatchRequest request;
    request.minPlayers = request.maxPlayers = request.defaultNumberOfPlayers = 2;
    return request;
}

}  // namespace

// Built on the first call from the local player, the program's defaults and its leaderboard ID. A
// function-local static is initialised once even when threads race, and every later call returns
// the same link.
std::shared_ptr<GameCenter> GameCenter::instance() {
    static const auto center = std::make_shared<GameCenter>(
        Environment{platform::LocalPlayer::local(), AppVersion::userDefaults(), AppVersion::leaderboardID()});
    return center;
}

GameCenter::GameCenter(Environment environment) : env_(std::move(environment)) {}

// The task holds only a weak pointer, so a queued task does not keep the link alive, and fn is
// skipped when the link is destroyed before the delay ends. When the link is not owned by a
// shared_ptr, weak_from_this() is empty and no task ever runs.
void GameCenter::later(double delay, std::function<void(GameCenter&)> fn) {
    std::weak_ptr<GameCenter> weak = weak_from_this();
    RunLoop::main().post(
        [weak, fn = std::move(fn)]() mutable {
            if (const auto self = weak.lock()) fn(*self);
        },
        delay);
}

// --- Set-up and sign-in ---

void GameCenter::registerDelegate(RemoteGameDelegate* delegate) {
    delegate_ = delegate;
    // The delegate is stored at once, but sign-in handling starts only after a one-second delay.
    later(1.0, [](GameCenter& self) { self.startDelayed(); });
}

void GameCenter::setPresenter(std::shared_ptr<GameCenterPresenter> presenter) { presenter_ = std::move(presenter); }

void GameCenter::startDelayed() {
    std::weak_ptr<GameCenter> weak = weak_from_this();
    // The handler holds the link weakly, so notifications that arrive after the link is destroyed
    // are ignored.
    env_.localPlayer->setAuthenticateHandler([weak](std::shared_ptr<platform::GameKitScreen> screen) {
        if (const auto self = weak.lock()) self->handleLoginNotification(screen);
    });
}

void GameCenter::handleLoginNotification(const std::shared_ptr<platform::GameKitScreen>& signInScreen) {
    if (env_.localPlayer->isAuthenticated()) {
        const std::string id = env_.localPlayer->playerID();
        // The score is reset and reloaded only when no player was known or the player changed; the
        // same player signing in again keeps lastKnownScore_.
        if (!playerID_ || *playerID_ != id) {
            lastKnownScore_ = 0;
            later(1.0, [](GameCenter& self) { self.loadScore(); });
        }
        playerID_ = id;
        const auto stored = getCurrentStoredPlayerID();
        // A running match is kept only when the stored player ID equals the signed-in one; with
        // nothing stored, or another player stored, it is closed.
        if (currentMatch() && (!stored || *stored != id)) dropCurrentMatch();
        later(0.1, [](GameCenter& self) { self.loadStoredOpponentInfo(); });
        env_.localPlayer->registerListener(shared_from_this());
        // loginWithGameStart(true) sets requiresMatch_ when it shows the sign-in screen to start a
        // game; now that sign-in is done, matchmaking opens with the turn kept in startTurn_.
        if (requiresMatch_) {
            requiresMatch_ = false;
            startNewGameWithTurn(startTurn_);
        } else {
            connectToCurrentStoredGame();
        }
    } else {
        // On sign-out the player, match and score are forgotten, and a game start that was waiting
        // on sign-in is abandoned with its dialog dismissed.
        playerID_.reset();
        dropCurrentMatch();
        lastKnownScore_ = 0;
        if (requiresMatch_) {
            requiresMatch_ = false;
            if (auto d = delegate()) d->dismissActiveDialog();
        }
    }
    // Keeps the latest non-null sign-in screen so that a later login() can show it; a null screen
    // leaves the earlier one in place.
    if (signInScreen) loginViewController_ = signInScreen;
}

void GameCenter::login() { loginWithGameStart(false); }

// Does nothing when already signed in, even with start set. With a sign-in screen it shows that
// screen and records start for handleLoginNotification(); without one it shows an error alert and
// dismisses the dialog of a game start.
void GameCenter::loginWithGameStart(bool start) {
    if (isLoggedIn()) return;
    if (loginViewController_) {
        requiresMatch_ = start;
        presentViewControllerInternal(loginViewController_);
        return;
    }
    if (start) {
        if (auto d = delegate()) d->dismissActiveDialog();
    }
    presentError("Unable to login to Game Center");
}

bool GameCenter::isLoggedIn() const { return env_.localPlayer && env_.localPlayer->isAuthenticated(); }

// True only while signed out and after the platform has delivered a sign-in screen.
bool GameCenter::canTryLogin() const { return !isLoggedIn() && loginViewController_ != nullptr; }

bool GameCenter::isConnectedToGame() const {
    // matchState_ is the last state reported for the current match's player; it is set to
    // Connected when matchmaking finds a match.
    return isLoggedIn() && currentMatch() && matchState_ == platform::PlayerStateConnected;
}

// --- Matchmaking ---

void GameCenter::startNewGameWithTurn(int turn) {
    // startTurn_ is stored before sign-in so that handleLoginNotification() can open matchmaking
    // with it afterwards.
    startTurn_ = turn;
    if (isLoggedIn()) startNewGameWithTurn(turn, twoPlayerRequest());
    else loginWithGameStart(true);
}

void GameCenter::startNewGameWithTurn(int turn, const platform::MatchRequest& request) {
    if (!isLoggedIn()) {
        // When signed out, this overload signs in without the start flag, so no matchmaking
        // follows the sign-in.
        loginWithGameStart(false);
        return;
    }
    startTurn_ = turn;
    auto screen = std::make_shared<platform::MatchmakerViewController>(request, env_.localPlayer);
    // The link is passed as a shared_ptr, so it must be owned by one, as instance() arranges.
    screen->setMatchmakerDelegate(shared_from_this());
    presentViewControllerInternal(screen);
}

void GameCenter::player(const std::shared_ptr<platform::LocalPlayer>& player, const platform::Invite& invite) {
    (void)player;
    acceptInvite(invite);
}

void GameCenter::acceptInvite(const platform::Invite& invite) {
    // Taking an invitation (from a second copy of this player, say) while a match runs would close
    // that match and replace its game with nothing on screen to say why.
    if (isConnectedToGame()) {
        Log("Invitation declined: a match is running");
        return;
    }
    // The board is flipped before the invitation's matchmaking screen is shown.
    if (auto d = delegate()) d->flipBoard();
    auto screen = std::make_shared<platform::MatchmakerViewController>(invite, env_.localPlayer);
    screen->setMatchmakerDelegate(shared_from_this());
    // Retries each second until a root view controller exists and its view is in a window.
    presentViewControllerRepeated(screen);
    // Makes the next found match keep the matchmaking screen up and skip proposing; see
    // matchmakerViewController().
    receivedInvite_ = true;
}

void GameCenter::matchmakerViewController(const std::shared_ptr<platform::MatchmakerViewController>& screen,
                                          const MatchPtr& match) {
    (void)screen;
    // A null match is logged and ignored, and the screen stays up.
    if (!match) {
        Log("didFindMatch() nil");
        return;
    }
    setCurrentMatch(match);
    // Any voice chat of an earlier match is dropped; prepareVoiceChat() must make one for this
    // match.
    voiceChat_.reset();
    matchState_ = platform::PlayerStateConnected;
    match->setDelegate(shared_from_this());
    if (receivedInvite_) {
        // The other copy proposes; the matchmaking screen stays until its proposal arrives.
        receivedInvite_ = false;
        return;
    }
    // The device that searched for the match dismisses the screen and proposes the new game
    // itself; the proposal text goes through the same path as received messages.
    dismissViewControllerInternal();
    receivedMoveForMatch(match, MatchControl::kNewGame, MessageSource::ThisDevice);
}

void GameCenter::matchmakerViewController(const std::shared_ptr<platform::MatchmakerViewController>& screen,
                                          const platform::GameKitError& error) {
    (void)screen;
    handleError(error);
    if (auto d = delegate()) d->dismissActiveDialog();
    dismissViewControllerInternal();
}

void GameCenter::matchmakerViewControllerWasCancelled(const std::shared_ptr<platform::MatchmakerViewController>& screen) {
    (void)screen;
    if (auto d = delegate()) d->dismissActiveDialog();
    dismissViewControllerInternal();
}

bool GameCenter::canRematch() const {
    const auto player = getCurrentStoredPlayerID();
    const auto opponent = getCurrentStoredOpponentID();
    // Needs the stored player to be the signed-in one and the stored opponent to differ from it.
    // Stored "A" and "B" with "A" signed in gives true; with "C" signed in it gives false.
    return player && opponent && playerID_ && *playerID_ == *player && *player != *opponent;
}

void GameCenter::rematchWithTurn(int turn) {
    // With a connected match the rematch proposal is sent over it as the new-game control and the
    // rematch control joined by a space, and the dialog is dismissed two seconds later.
    if (const auto match = currentMatch(); match && matchState_ == platform::PlayerStateConnected) {
        later(2.0, [](GameCenter& self) {
            if (auto d = self.delegate()) d->dismissActiveDialog();
        });
        receivedMoveForMatch(match, std::string(MatchControl::kNewGame) + " " + MatchControl::kRematch,
                             MessageSource::ThisDevice);
        return;
    }
    if (!canRematch()) return;
    auto request = twoPlayerRequest();
    // Without a connected match this is a fresh matchmaking request, aimed at the remembered
    // opponent when one is known.
    if (currentOpponent_) request.recipients = {currentOpponent_->playerID};
    startNewGameWithTurn(turn, request);
}

// --- Match events ---

void GameCenter::match(const MatchPtr& match, const std::string& data, const platform::PlayerRecord& player) {
    (void)player;
    receivedMoveForMatch(match, data);
}

void GameCenter::match(const MatchPtr& match, const platform::GameKitError& error) {
    (void)match;
    handleError(error);
}

void GameCenter::match(const MatchPtr& match, const platform::PlayerRecord& player, int state) {
    (void)player;
    if (!match) return;
    // A report about any match other than the current one closes that match and is otherwise
    // ignored.
    if (match != currentMatch()) {
        match->disconnect();
        return;
    }
    // Every state is recorded, but only disconnection is acted on.
    matchState_ = state;
    if (state != platform::PlayerStateDisconnected) return;
    match->disconnect();
    // Only while this match is still the link's: a match taken up meanwhile carries another game.
    later(0.0, [weak = std::weak_ptr<platform::Match>(match)](GameCenter& self) {
        // The notice runs on the next pass and holds the match weakly, so it is dropped when that
        // match was freed or replaced meanwhile.
        const auto gone = weak.lock();
        if (!gone || gone != self.currentMatch()) {
            Log("Disconnection of a match no longer current dropped");
            return;
        }
        if (auto d = self.delegate()) d->presentRemoteDisconnected();
    });
}

bool GameCenter::match(const MatchPtr& match, const platform::PlayerRecord& player) {
    (void)match, (void)player;
    // Always answers false, whatever the match or player.
    return false;
}

// --- Opponent and stored identifiers ---

void GameCenter::newGameStarted(int gameMode) {
    // The opponent is forgotten at each new game. A remote game stores the signed-in player for
    // rematches, and any other mode closes the match.
    currentOpponent_.reset();
    if (gameMode == GameModeRemote) setCurrentStoredPlayerID(playerID_);
    else dropCurrentMatch();
}

std::optional<std::string> GameCenter::getCurrentStoredPlayerID() const {
    auto value = env_.defaults->stringForKey(defaults_keys::kCurrentGCenterPlayer);
    // An empty stored string reads as none, so writing nullopt, which is stored as "", clears the
    // value.
    return value && !value->empty() ? value : std::nullopt;
}

std::optional<std::string> GameCenter::getCurrentStoredOpponentID() const {
    auto value = env_.defaults->stringForKey(defaults_keys::kCurrentGCenterOpponent);
    return value && !value->empty() ? value : std::nullopt;
}

void GameCenter::setCurrentStoredPlayerID(const std::optional<std::string>& id) {
    // nullopt is written as the empty string, which getCurrentStoredPlayerID() reads back as none.
    env_.defaults->setString(id.value_or(""), defaults_keys::kCurrentGCenterPlayer);
    env_.defaults->synchronize();
}

void GameCenter::setCurrentStoredOpponentID(const std::optional<std::string>& id) {
    env_.defaults->setString(id.value_or(""), defaults_keys::kCurrentGCenterOpponent);
    env_.defaults->synchronize();
}

void GameCenter::loadOpponentInfoForMatch(const MatchPtr& match) {
    if (!playerID_ || !match) return;
    // The first player whose ID differs from the local one becomes the opponent and is stored.
    for (const auto& p : match->players()) {
        if (p.playerID == *playerID_) continue;
        currentOpponent_ = p;
        setCurrentStoredOpponentID(p.playerID);
        return;
    }
}

void GameCenter::loadOpponentInfo(const std::string& playerID) {
    if (!playerID_) return;
    std::weak_ptr<GameCenter> weak = weak_from_this();
    platform::LocalPlayer::loadPlayersForIdentifiers(
        {playerID}, [weak](std::vector<platform::PlayerRecord> players, std::optional<platform::GameKitError> error) {
            const auto self = weak.lock();
            if (self && !error && !players.empty()) self->currentOpponent_ = players.front();
        });
}

void GameCenter::loadStoredOpponentInfo() {
    // canRematch() has already checked that a stored opponent exists, so the dereference has a
    // value.
    if (canRematch()) loadOpponentInfo(*getCurrentStoredOpponentID());
}

// --- Voice chat ---

bool GameCenter::getCurrentMuteSetting() const { return !env_.defaults->boolForKey(defaults_keys::kVoiceChatEnabled); }

void GameCenter::setCurrentMuteSetting(bool muted) {
    // The defaults hold whether voice chat is enabled, which is the inverse of muted.
    env_.defaults->setBool(!muted, defaults_keys::kVoiceChatEnabled);
    env_.defaults->synchronize();
}

void GameCenter::setVoiceChatMuted(bool muted) {
    setCurrentMuteSetting(muted);
    // The setting is saved at once; starting or stopping the chat waits for the next pass of the
    // main loop.
    later(0.0, [muted](GameCenter& self) {
        if (muted) self.stopVoiceChat();
        else self.startVoiceChat();
    });
}

void GameCenter::prepareVoiceChat() {
    const auto match = currentMatch();
    // Needs a connected current match and VoIP permission; otherwise voiceChat_ is left unchanged.
    if (!match || matchState_ != platform::PlayerStateConnected || !platform::VoiceChat::isVoIPAllowed()) return;
    voiceChat_ = match->voiceChatWithName("Default");
    if (voiceChat_) voiceChat_->setPlayerVoiceChatStateDidChangeHandler([](const std::string&, int) {});
}

void GameCenter::startVoiceChat() {
    if (!voiceChat_) return;
    auto& session = platform::AudioSession::sharedInstance();
    // The audio session is switched to play-and-record and activated before the chat starts.
    session.setCategory(platform::AudioSession::Category::PlayAndRecord);
    session.setActive(true);
    voiceChat_->start();
    voiceChat_->setActive(true);
    // One second later a voice probe goes to the other device through sendMoveData().
    later(1.0, [](GameCenter& self) { self.sendMoveData(MatchControl::kVoiceProbe); });
}

void GameCenter::stopVoiceChat() {
    if (!voiceChat_) return;
    voiceChat_->stop();
    voiceChat_->setActive(false);
}

// --- Leaderboard and score ---

void GameCenter::launchLeaderboards() {
    // The leaderboard screen opens only for a signed-in player.
    if (!playerID_) return;
    auto screen = std::make_shared<platform::GameCenterViewController>(env_.leaderboardID);
    screen->setGameCenterDelegate(shared_from_this());
    presentViewControllerInternal(screen);
}

void GameCenter::gameCenterViewControllerDidFinish(const std::shared_ptr<platform::GameCenterViewController>& screen) {
    (void)screen;
    dismissViewControllerInternal();
}

void GameCenter::loadScore() {
    if (!playerID_) return;
    std::weak_ptr<GameCenter> weak = weak_from_this();
    platform::Leaderboard::loadScore(env_.leaderboardID, *playerID_,
                                     [weak](std::optional<int64_t> score, std::optional<platform::GameKitError> error) {
                                         const auto self = weak.lock();
                                         if (!self) return;
                                         if (error) {
                                             Log(error->localizedDescription);
                                             return;
                                         }
                                         // A missing score counts as 0, and a score of 0 has the
                                         // initial score sent one second later.
                                         self->lastKnownScore_ = static_cast<int>(score.value_or(0));
                                         if (self->lastKnownScore_ == 0)
                                             self->later(1.0, [](GameCenter& s) { s.sendInitialScore(); });
                                     });
}

void GameCenter::sendInitialScore() {
    if (!playerID_) return;
    // With a stored count of 5 and a loaded score of 0, the maximum is 5, below 20, so 20 is set;
    // a stored 25 changes nothing.
    if (std::max(getCountForEvent(*playerID_), lastKnownScore_) >= kInitialScore) return;
    setCount(kInitialScore, *playerID_);
    reportScore(kInitialScore);
}

namespace {
// Scores are ints: a value beyond that range becomes the nearest one an int holds.
int saturatedInt(int64_t value) {
    // 3000000000 becomes 2147483647, and -3000000000 becomes -2147483648.
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void GameCenter::addScorePoints(int points) {
    if (!playerID_ || points > kMaxScorePoints) return;
    // The score saturates at the largest an int holds rather than wrapping round.
    const int64_t sum = static_cast<int64_t>(std::max(getCountForEvent(*playerID_), lastKnownScore_)) + points;
    const int total = saturatedInt(sum);
    setCount(total, *playerID_);
    reportScore(total);
}

void GameCenter::reportScore(int total) {
    if (!playerID_) return;
    // The result is only logged when it fails.
    platform::Leaderboard::reportScore(env_.leaderboardID, *playerID_, static_cast<int64_t>(total),
                                       [](std::optional<platform::GameKitError> error) {
                                           if (error) Log(error->localizedDescription);
                                       });
}

int GameCenter::getCountForEvent(const std::string& playerID) const {
    // A stored count beyond an int's range reads as the nearest an int holds, never cut round.
    const int64_t count = env_.defaults->integerForKey(defaults_keys::kGameCenterEventCountPrefix + playerID);
    return saturatedInt(count);
}

void GameCenter::setCount(int count, const std::string& playerID) {
    env_.defaults->setInteger(count, defaults_keys::kGameCenterEventCountPrefix + playerID);
    env_.defaults->synchronize();
}

// --- Presentation and errors ---

void GameCenter::presentViewControllerInternal(const std::shared_ptr<platform::GameKitScreen>& screen) {
    // Nothing is shown without a screen, a presenter or a root view controller; presented_ is set
    // only when the screen is shown, and this code then calls viewDidAppear() itself.
    if (!screen || !presenter_ || !presenter_->hasRootViewController()) return;
    presenter_->presentScreen(screen);
    presented_ = screen;
    screen->viewDidAppear();
}

void GameCenter::dismissViewControllerInternal() {
    if (presenter_) presenter_->dismissPresentedScreen();
    // The presenter is asked to dismiss even when presented_ is empty; presented_ is cleared
    // before viewDidDisappear() runs.
    if (const auto screen = std::exchange(presented_, nullptr)) screen->viewDidDisappear();
}

void GameCenter::presentViewControllerRepeated(const std::shared_ptr<platform::GameKitScreen>& screen) {
    // Each retry task holds the screen strongly until it is shown or the link is gone.
    if (!presenter_ || !presenter_->hasRootViewController()) {
        Log("Root view controller null. Retrying");
        later(1.0, [screen](GameCenter& self) { self.presentViewControllerRepeated(screen); });
        return;
    }
    if (!presenter_->rootViewIsInWindow()) {
        Log("Root view controller view has no super view. Retrying");
        later(1.0, [screen](GameCenter& self) { self.presentViewControllerRepeated(screen); });
        return;
    }
    presentViewControllerInternal(screen);
}

bool GameCenter::handleError(const std::optional<platform::GameKitError>& error) {
    // Returns true when there is no error, and false after logging one; a lost connection gets a
    // short line.
    if (!error) return true;
    if (error->code == platform::GameKitErrorNotConnected) Log("Internet connection lost");
    else Log(error->localizedDescription + " (" + std::to_string(error->code) + ") " + error->description);
    return false;
}

void GameCenter::presentError(const std::string& message) {
    if (!presenter_) return;
    // The title, the message and the button are all looked up as localized strings, with the
    // message text itself as the key.
    presenter_->presentAlert(platform::Bundle::localizedString("Error"), platform::Bundle::localizedString(message),
                             platform::Bundle::localizedString("OK"));
}

// --- Current match ---

GameCenter::MatchPtr GameCenter::currentMatch() const {
    // Returns a copy of the pointer taken under the lock, so it may be read from any thread.
    std::lock_guard lock(matchMutex_);
    return currentMatch_;
}

void GameCenter::setCurrentMatch(const MatchPtr& match) {
    MatchPtr previous;
    {
        std::lock_guard lock(matchMutex_);
        // The pointer is swapped under the lock, and disconnect() runs after the lock is released,
        // so anything it calls back into may take matchMutex_ again.
        previous = std::exchange(currentMatch_, match);
    }
    // A replaced match is closed, so its peer learns that this copy has left it.
    if (previous && previous != match) previous->disconnect();
}

void GameCenter::dropCurrentMatch() {
    MatchPtr previous;
    {
        std::lock_guard lock(matchMutex_);
        previous = std::exchange(currentMatch_, nullptr);
    }
    // As in setCurrentMatch(), the old match is disconnected outside the lock.
    if (previous) previous->disconnect();
}
