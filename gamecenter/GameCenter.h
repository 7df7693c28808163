#pragma once
// The process-wide two-device link: signs the local player in, finds an opponent or takes an
// accepted invitation, holds the one current match and speaks the match message protocol over it,
// runs voice chat and keeps the player's leaderboard score. It reports to the game screen through
// RemoteGameDelegate. Nothing happens before registerDelegate(), which the application's start-up
// does not call, so the link stays inactive.
//
// Everything runs on the main thread: the platform delivers match data, matchmaking results and
// sign-in there, and sends from other threads are handed to it. currentMatch() and delegate() may
// be read from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gamecenter/GameCenterPresenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gamekit/GameCenterControllerDelegate.h"
#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/LocalPlayer.h"
#include "platform/gamekit/LocalPlayerListener.h"
#include "platform/gamekit/Match.h"
#include "platform/gamekit/MatchDelegate.h"
#include "platform/gamekit/MatchmakerViewControllerDelegate.h"
#include "platform/gamekit/VoiceChat.h"

class GameCenter : public platform::LocalPlayerListener,
                   public platform::MatchDelegate,
                   public platform::MatchmakerViewControllerDelegate,
                   public platform::GameCenterControllerDelegate,
                   public std::enable_shared_from_this<GameCenter> {
public:
    using MatchPtr = std::shared_ptr<platform::Match>;

    // The platform objects and the store the link works with.
    struct Environment {
        std::shared_ptr<platform::LocalPlayer> localPlayer;
        std::shared_ptr<platform::UserDefaults> defaults;
        std::string leaderboardID;
    };

    // The one process-wide link (the local player, the program's defaults store and leaderboard).
    static std::shared_ptr<GameCenter> instance();
    // A link of its own (tests run two in one process).
    explicit GameCenter(Environment environment);

    // --- Set-up and sign-in ---
    void registerDelegate(RemoteGameDelegate* delegate);
    void setPresenter(std::shared_ptr<GameCenterPresenter> presenter);
    void startDelayed();
    void handleLoginNotification(const std::shared_ptr<platform::GameKitScreen>& signInScreen);
    void login();
    void loginWithGameStart(bool start);
    bool isLoggedIn() const;
    bool canTryLogin() const;
    bool isConnectedToGame() const;
    bool canTryConnectToGame() const { return false; }
    void connectToCurrentStoredGame() {}
    bool isMyTurn() const { return true; }

    // --- Matchmaking ---
    void startNewGameWithTurn(int turn);
    void startNewGameWithTurn(int turn, const platform::MatchRequest& request);
    void player(const std::shared_ptr<platform::LocalPlayer>& player, const platform::Invite& invite) override;
    void acceptInvite(const platform::Invite& invite);
    void matchmakerViewController(const std::shared_ptr<platform::MatchmakerViewController>& screen,
                                  const MatchPtr& match) override;
    void matchmakerViewController(const std::shared_ptr<platform::MatchmakerViewController>& screen,
                                  const platform::GameKitError& error) override;
    void matchmakerViewControllerWasCancelled(const std::shared_ptr<platform::MatchmakerViewController>& screen) override;
    bool canRematch() const;
    void rematchWithTurn(int turn);

    // --- Match events ---
    void match(const MatchPtr& match, const std::string& data, const platform::PlayerRecord& player) override;
    void match(const MatchPtr& match, const platform::GameKitError& error) override;
    void match(const MatchPtr& match, const platform::PlayerRecord& player, int state) override;
    bool match(const MatchPtr& match, const platform::PlayerRecord& player) override;
    void gameInitiationEnded();

    // --- Opponent and stored identifiers ---
    void newGameStarted(int gameMode);
    std::optional<std::string> getCurrentStoredPlayerID() const;
    std::optional<std::string> getCurrentStoredOpponentID() const;
    void setCurrentStoredPlayerID(const std::optional<std::string>& id);
    void setCurrentStoredOpponentID(const std::optional<std::string>& id);
    void loadOpponentInfoForMatch(const MatchPtr& match);
    void loadOpponentInfo(const std::string& playerID);
    void loadStoredOpponentInfo();

    // --- Voice chat ---
    bool getCurrentMuteSetting() const;
    void setCurrentMuteSetting(bool muted);
    bool isVoiceChatMuted() const { return getCurrentMuteSetting(); }
    void setVoiceChatMuted(bool muted);
    void prepareVoiceChat();
    void startVoiceChat();
    void stopVoiceChat();

    // --- Leaderboard and score ---
    void launchLeaderboards();
    void gameCenterViewControllerDidFinish(const std::shared_ptr<platform::GameCenterViewController>& screen) override;
    void loadScore();
    void sendInitialScore();
    void addScorePoints(int points);
    void reportScore(int total);
    int getCountForEvent(const std::string& playerID) const;
    void setCount(int count, const std::string& playerID);

    // --- Presentation and errors ---
    void presentViewControllerInternal(const std::shared_ptr<platform::GameKitScreen>& screen);
    void dismissViewControllerInternal();
    void presentViewControllerRepeated(const std::shared_ptr<platform::GameKitScreen>& screen);
    bool handleError(const std::optional<platform::GameKitError>& error);
    void presentError(const std::string& message);

    // --- Messages ---
    // From any thread; the send itself happens on the main thread with the current match.
    void sendMoveData(const std::string& text);
    void sendMoveData(const std::string& text, const MatchPtr& match);
    // What the other device of `match` sent. A text this device makes itself ("X[NGSP1]", with
    // " X[NGRP1]" for a rematch) is handled as if the match had sent it; the proposal control is
    // refused when it comes from the other device, and while a game is played the other device
    // starts at most one new game per handshake window.
    enum class MessageSource { OtherDevice, ThisDevice };
    void receivedMoveForMatch(const MatchPtr& match, const std::string& data,
                              MessageSource source = MessageSource::OtherDevice);
    // From any thread: asks the other device to send its last text again, at most once a second
    // (a request sooner than that waits until the second is over).
    void requestRepeat();
    // From any thread: hands `report`, about the game of `game`, to the screen on the next pass of
    // the main loop. The game is held weakly: when it is no longer the one on screen by then, the
    // report is dropped with one log line naming `what`.
    void postGameReport(const std::shared_ptr<CheckersGameJudge>& game, std::string what,
                        std::function<void(RemoteGameDelegate&)> report);
    // From any thread: ends the current match because of what the other device sent or did (or
    // because no thread could be had); the game screen shows the opponent as disconnected.
    void abandonMatch(const std::string& why);
    // A two-device game is on screen and being played.
    bool isRemoteGameRunning() const;
    // This device proposed a draw in the running game and has had no answer yet (any thread).
    bool isDrawProposalPending() const { return drawProposalSent_ && isRemoteGameRunning(); }
    // The one record of this device's draw offer, for the remote player's thread: whether an offer
    // went out and has had no rejection since (the game's state aside), and the other device's
    // draw record answering it.
    bool drawProposalSent() const { return drawProposalSent_.load(); }
    void drawProposalAccepted() { drawProposalSent_ = false; }
    static int posOfControlString(const std::string& prefix, const std::vector<std::string>* strings);
    // The bound on log lines caused by the other device of the link's current match (none without one).
    static std::shared_ptr<platform::LogLimiter> peerLogOf(const std::shared_ptr<GameCenter>& center);

    // --- Fields ---
    bool requiresMatch() const { return requiresMatch_; }
    bool receivedInvite() const { return receivedInvite_; }
    // This device proposed a game less than the handshake window ago (a later proposal renews it).
    bool gameInitiationInProgress() const;
    std::optional<std::string> playerID() const { return playerID_; }
    RemoteGameDelegate* delegate() const { return delegate_.load(); }
    int startTurn() const { return startTurn_; }
    MatchPtr currentMatch() const;
    std::optional<platform::PlayerRecord> currentOpponent() const { return currentOpponent_; }
    std::optional<std::string> lastSentData() const { return lastSentData_; }
    std::shared_ptr<platform::VoiceChat> voiceChat() const { return voiceChat_; }
    int matchState() const { return matchState_; }
    int lastKnownScore() const { return lastKnownScore_; }
    std::shared_ptr<platform::GameKitScreen> presentedScreen() const { return presented_; }

private:
    // The screen while the game of `game` is the one on it; otherwise none, after one log line
    // naming `what`.
    RemoteGameDelegate* screenShowing(const std::weak_ptr<CheckersGameJudge>& game, const std::string& what) const;
    void setCurrentMatch(const MatchPtr& match);
    void dropCurrentMatch();
    // Whether the other device may start a new game now: one per handshake window while a game is
    // played or about to start; the rest are dropped with one log line.
    bool admitNewGameFromPeer();
    // The protocol's controls and what each does (GameCenterMessages.cpp); nothing when a message
    // has none of them.
    struct ControlHandler;
    static const ControlHandler* controlHandlerFor(const std::string& data, const std::vector<std::string>& controls);
    // The message when `data` has an accepted length and form; otherwise the repeat request, the
    // match's end or the log line it calls for.
    std::optional<MatchMessage> checkedMessage(const MatchPtr& match, const std::string& data);
    // Makes `match` the current one and starts what a match needs (opponent info, voice chat).
    void takeUpMatch(const MatchPtr& match);
    // The handlers of the controls: the match, the known controls of the message, and the control
    // that chose the handler.
    void handleProposing(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleAccepting(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& proposal);
    void handleAcceptance(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleGo(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleDrawMessage(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleRepeatRequest(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleVoiceProbe(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleVoiceAnswer(const MatchPtr& match, const std::vector<std::string>& controls, const std::string& control);
    void handleMoves(const MatchPtr& match, const std::string& moves);
    // Ends `match` because of what its other device sent (as abandonMatch(why) when it is current).
    void abandonMatch(const MatchPtr& match, const std::string& why);
    void answerRepeatRequest();
    // Runs `work` after the repeat delay, or a repeat interval after it last ran when that is later;
    // false when it is already waiting (the waiting run serves this call too).
    bool throttledRepeat(bool GameCenter::*pending, double GameCenter::*last, std::function<void(GameCenter&)> work);
    void answerVoiceProbe();
    // Tells the screen of a draw proposition or rejection on the next pass, when it is wanted: an
    // offer while no offer of the other device is shown or about to be, a rejection once for each
    // offer of ours; and only while the game it came in is still on screen.
    // Others are dropped, with one log line until the next one is wanted.
    void postDrawMessage(bool proposition);
    // Follows the draw offers this device sends and answers.
    void noteSentDrawState(const std::string& text);
    void resetDrawState();
    void stopIndicator();
    void startIndicator();
    // Runs `fn` on the main loop after `delay` seconds while this link still exists.
    void later(double delay, std::function<void(GameCenter&)> fn);

    Environment env_;
    bool requiresMatch_ = false;
    bool receivedInvite_ = false;
    double initiationDeadline_ = -1;  // clock time; the window is open before it
    double peerNewGameDeadline_ = -1;  // clock time; no other new game from the peer before it
    bool peerNewGameDropLogged_ = false;
    std::shared_ptr<platform::GameKitScreen> loginViewController_;
    std::optional<std::string> playerID_;
    std::atomic<RemoteGameDelegate*> delegate_{nullptr};
    int startTurn_ = 0;
    mutable std::mutex matchMutex_;
    MatchPtr currentMatch_;
    std::optional<platform::PlayerRecord> currentOpponent_;
    std::optional<std::string> lastSentData_;
    std::shared_ptr<platform::VoiceChat> voiceChat_;
    int matchState_ = 0;
    int lastKnownScore_ = 0;

    // Delayed work that a flood of messages must not multiply: each runs at most once at a time.
    bool opponentLoadPending_ = false;
    bool repeatRequestPending_ = false;
    double lastRepeatRequest_ = -1e9;
    bool repeatAnswerPending_ = false;
    double lastRepeatAnswer_ = -1e9;
    bool voiceAnswerPending_ = false;
    bool drawPropositionPending_ = false;
    bool drawRejectionPending_ = false;
    // The other device's offer is on screen until this device answers it (or moves).
    bool drawOfferShown_ = false;
    // This device's offer waits for an answer: set when the offer is sent, cleared when the other
    // device's rejection or draw record arrives, or a new game begins. The only copy of this fact.
    std::atomic<bool> drawProposalSent_{false};
    bool drawDropLogged_ = false;
    std::optional<int> pendingInvitedTurn_;

    std::shared_ptr<GameCenterPresenter> presenter_;
    std::shared_ptr<platform::GameKitScreen> presented_;
};
