// The match message protocol: sending, and taking apart and acting on what the other copy sent.
// The other copy is not trusted: controls are matched exactly, draw messages count only in a
// running two-device game, and nothing it sends can multiply the work waiting on the main loop.
#include <algorithm>
#include <cstdio>

#include "core/CheckersGameJudge.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/RunLoop.h"

using platform::Log;
using platform::RunLoop;

namespace {
constexpr double kRepeatDelay = 0.1;
// At most one repeat request, and one repeat answer, per this many seconds.
constexpr double kRepeatInterval = 1.0;
constexpr double kVoiceProbeAnswerDelay = 1.0;
constexpr double kInitiationWindow = 5.0;
constexpr double kOpponentLoadDelay = 0.1;

double now() { return platform::Clock::current()->now(); }

std::shared_ptr<RemotePlayer> remotePlayerOf(RemoteGameDelegate* d) {
    const auto judge = d ? d->judge() : nullptr;
    return judge ? std::dynamic_pointer_cast<RemotePlayer>(judge->SecondPlayer()) : nullptr;
}

}  // namespace

int GameCenter::posOfControlString(const std::string& prefix, const std::vector<std::string>* strings) {
    return MatchProtocol::posOfControlString(prefix, strings);
}

std::shared_ptr<platform::LogLimiter> GameCenter::peerLogOf(const std::shared_ptr<GameCenter>& center) {
    const auto match = center ? center->currentMatch() : nullptr;
    return match ? match->peerLog() : nullptr;
}

bool GameCenter::gameInitiationInProgress() const { return now() < initiationDeadline_; }

void GameCenter::gameInitiationEnded() { initiationDeadline_ = -1; }

bool GameCenter::isRemoteGameRunning() const {
    const auto d = delegate();
    const auto judge = d ? d->judge() : nullptr;
    return judge && judge->Status() == StatusPlaying && remotePlayerOf(d) != nullptr;
}

void GameCenter::sendMoveData(const std::string& text) {
    if (!RunLoop::isMainThread()) {
        later(0.0, [text](GameCenter& self) { self.sendMoveData(text); });
        return;
    }
    noteSentDrawState(text);
    sendMoveData(text, currentMatch());
}

void GameCenter::sendMoveData(const std::string& text, const MatchPtr& match) {
    if (!match) return;
    Log("Send: " + text);
    // A repeat request is never what a repeat sends again: two copies would ask each other forever.
    if (text != MatchControl::kRepeatRequest) lastSentData_ = text;
    handleError(match->sendDataToAllPlayers(text, platform::MatchSendDataReliable));
}

void GameCenter::requestRepeat() {
    if (!RunLoop::isMainThread()) {
        later(0.0, [](GameCenter& self) { self.requestRepeat(); });
        return;
    }
    const bool scheduled = throttledRepeat(&GameCenter::repeatRequestPending_, &GameCenter::lastRepeatRequest_,
                                           [](GameCenter& self) { self.sendMoveData(MatchControl::kRepeatRequest); });
    if (!scheduled) Log("Repeat request already waiting");
}

void GameCenter::answerRepeatRequest() {
    const bool scheduled = throttledRepeat(&GameCenter::repeatAnswerPending_, &GameCenter::lastRepeatAnswer_,
                                           [](GameCenter& self) {
                                               // A repeat says nothing new: the draw state stays.
                                               if (self.lastSentData_)
                                                   self.sendMoveData(*self.lastSentData_, self.currentMatch());
                                           });
    if (!scheduled) Log("Repeat answer already waiting");
}

bool GameCenter::throttledRepeat(bool GameCenter::*pending, double GameCenter::*last,
                                 std::function<void(GameCenter&)> work) {
    // One waiting covers every later call. A call that comes too soon after the last run is put
    // off, not dropped: a repeat that arrives damaged again must still be asked for again.
    if (this->*pending) return false;
    this->*pending = true;
    const double delay = std::max(kRepeatDelay, this->*last + kRepeatInterval - now());
    later(delay, [pending, last, work = std::move(work)](GameCenter& self) {
        self.*pending = false;
        self.*last = now();
        work(self);
    });
    return true;
}

void GameCenter::answerVoiceProbe() {
    if (voiceAnswerPending_) return;
    voiceAnswerPending_ = true;
    later(kVoiceProbeAnswerDelay, [](GameCenter& self) {
        self.voiceAnswerPending_ = false;
        self.sendMoveData(MatchControl::kVoiceAnswer);
    });
}

void GameCenter::postDrawMessage(bool proposition) {
    bool& pending = proposition ? drawPropositionPending_ : drawRejectionPending_;
    // A rejection answers our offer at once: from here on a draw record of the other device is
    // refused (RemotePlayer reads the same flag), though the screen hears of it a pass later.
    const bool offerAnswered = !proposition && drawProposalSent_.exchange(false);
    // Offers that cross are both shown, so neither device waits for an answer that never comes.
    const bool wanted = !pending && (proposition ? !drawOfferShown_ : offerAnswered);
    if (!wanted) {
        if (!std::exchange(drawDropLogged_, true)) Log("Draw messages dropped while an offer is shown or pending");
        return;
    }
    pending = true;
    const auto d = delegate();
    std::weak_ptr<CheckersGameJudge> game = d ? d->judge() : nullptr;
    later(0.0, [proposition, game](GameCenter& self) {
        (proposition ? self.drawPropositionPending_ : self.drawRejectionPending_) = false;
        // Another game may have taken its place in between, or the game may have ended.
        const auto screen = self.screenShowing(game, proposition ? "Draw proposition" : "Draw rejection");
        if (!screen || !self.isRemoteGameRunning()) return;
        self.drawDropLogged_ = false;
        if (proposition) self.drawOfferShown_ = true;
        proposition ? screen->handleDrawPoposition() : screen->handleDrawRejection();
    });
}

void GameCenter::postGameReport(const std::shared_ptr<CheckersGameJudge>& game, std::string what,
                                std::function<void(RemoteGameDelegate&)> report) {
    later(0.0, [game = std::weak_ptr<CheckersGameJudge>(game), what = std::move(what),
                report = std::move(report)](GameCenter& self) {
        if (const auto screen = self.screenShowing(game, what)) report(*screen);
    });
}

RemoteGameDelegate* GameCenter::screenShowing(const std::weak_ptr<CheckersGameJudge>& game,
                                              const std::string& what) const {
    const auto screen = delegate();
    const auto judge = game.lock();
    if (screen && judge && screen->judge() == judge) return screen;
    Log(what + " for a game no longer on screen dropped");
    return nullptr;
}

void GameCenter::noteSentDrawState(const std::string& text) {
    if (text.rfind(MatchControl::kDrawProposal, 0) == 0) {
        drawProposalSent_ = true;
        drawDropLogged_ = false;
    } else if (text.rfind(MatchControl::kDrawRejection, 0) == 0 || (!text.empty() && text[0] != 'X')) {
        // Declined, or answered by a move: the draw record or a move of the game.
        drawOfferShown_ = false;
        drawDropLogged_ = false;
    }
}

void GameCenter::resetDrawState() {
    drawOfferShown_ = drawProposalSent_ = drawDropLogged_ = false;
}

void GameCenter::abandonMatch(const std::string& why) {
    if (!RunLoop::isMainThread()) {
        later(0.0, [why](GameCenter& self) { self.abandonMatch(why); });
        return;
    }
    const auto match = currentMatch();
    // The reason gets through whatever the other device's flood has left of the log's budget.
    platform::LogEnding(match ? match->peerLog() : nullptr, why);
    if (!match || matchState_ == platform::PlayerStateDisconnected) return;
    matchState_ = platform::PlayerStateDisconnected;
    match->disconnect();
    if (auto d = delegate()) d->presentRemoteDisconnected();
}

void GameCenter::abandonMatch(const MatchPtr& match, const std::string& why) {
    if (match == currentMatch()) return abandonMatch(why);
    // Not the game's match: it is closed, and the game on screen goes on.
    platform::LogEnding(match->peerLog(), why);
    match->disconnect();
}

void GameCenter::startIndicator() {
    if (auto d = delegate())
        if (auto gadget = d->activityGadget()) gadget->startAnimating();
}

void GameCenter::stopIndicator() {
    if (auto d = delegate())
        if (auto gadget = d->activityGadget()) gadget->stopAnimating();
}

// What each control makes this device do, in the order they are looked for: of several controls in
// one message only the first found here counts. A message with none of them carries moves.
struct GameCenter::ControlHandler {
    const char* control;
    // How a control taken from the other device's wire is treated.
    enum class FromPeer { Handled, NewGame, Refused } fromPeer;
    void (GameCenter::*handle)(const MatchPtr& match, const std::vector<std::string>& controls,
                               const std::string& control);
};

const GameCenter::ControlHandler* GameCenter::controlHandlerFor(const std::string& data,
                                                               const std::vector<std::string>& controls) {
    using enum ControlHandler::FromPeer;
    // The proposal control is never sent: from the wire it would throw the running game away.
    static constexpr ControlHandler kHandlers[] = {
        {MatchControl::kNewGame, Refused, &GameCenter::handleProposing},
        {MatchControl::kProposeFirst, NewGame, &GameCenter::handleAccepting},
        {MatchControl::kProposeSecond, NewGame, &GameCenter::handleAccepting},
        {MatchControl::kAcceptSecond, Handled, &GameCenter::handleAcceptance},
        {MatchControl::kAcceptFirst, Handled, &GameCenter::handleAcceptance},
        {MatchControl::kGo, Handled, &GameCenter::handleGo},
        {MatchControl::kDrawProposal, Handled, &GameCenter::handleDrawMessage},
        {MatchControl::kDrawRejection, Handled, &GameCenter::handleDrawMessage},
        {MatchControl::kRepeatRequest, Handled, &GameCenter::handleRepeatRequest},
        {MatchControl::kVoiceProbe, Handled, &GameCenter::handleVoiceProbe},
        {MatchControl::kVoiceAnswer, Handled, &GameCenter::handleVoiceAnswer},
    };
    // The empty text is the other device's wish to start a game, as the proposal control is ours.
    static constexpr ControlHandler kEmptyText{"", NewGame, &GameCenter::handleProposing};
    if (data.empty()) return &kEmptyText;
    for (const auto& handler : kHandlers)
        if (posOfControlString(handler.control, &controls) >= 0) return &handler;
    return nullptr;
}

void GameCenter::receivedMoveForMatch(const MatchPtr& match, const std::string& data, MessageSource source) {
    if (!match) {
        Log("receivedMoveForMatch() nil");
        return;
    }
    // The other device decides how often this runs: what it causes to be logged is bounded.
    const platform::LimitedLogScope limited(match->peerLog());
    Log("Received: " + MatchProtocol::Excerpt(data));
    const auto message = checkedMessage(match, data);
    if (!message) return;
    takeUpMatch(match);

    // Controls are read exactly, digit included; anything else is ignored, not guessed at.
    std::vector<std::string> controls;
    for (const auto& c : message->controls) {
        if (MatchProtocol::IsKnownControl(c)) controls.push_back(c);
        else Log("Unknown match control ignored: " + c);
    }
    const ControlHandler* handler = controlHandlerFor(data, controls);
    if (handler && source == MessageSource::OtherDevice) {
        if (handler->fromPeer == ControlHandler::FromPeer::Refused) {
            Log("Proposal control from the opponent refused");
            return;
        }
        if (handler->fromPeer == ControlHandler::FromPeer::NewGame && !admitNewGameFromPeer()) return;
    }
    if (handler) (this->*handler->handle)(match, controls, handler->control);
    else if (message->moves.empty()) Log("Match message without moves ignored");
    else handleMoves(match, message->moves);
}

std::optional<MatchMessage> GameCenter::checkedMessage(const MatchPtr& match, const std::string& data) {
    const auto length = MatchProtocol::Utf8Length(data);
    if (!length || !MatchProtocol::IsAcceptedLength(*length)) {
        Log("Corruped data length received");
        char line[64];
        std::snprintf(line, sizeof line, "%d %d ", length ? static_cast<int>(*length) : -1, static_cast<int>(data.size()));
        Log(line + MatchProtocol::Excerpt(data));
        requestRepeat();
        return std::nullopt;
    }
    // No game reaches a history this long, so the link could not go on past it.
    if (*length > MatchProtocol::kMaxTextLength) {
        abandonMatch(match, MatchProtocol::kTooLongHistory);
        return std::nullopt;
    }
    // Beyond the length, every token must be a control or move string; anything else is dropped.
    auto message = MatchProtocol::Split(data);
    if (!message) Log("Malformed match message dropped");
    return message;
}

void GameCenter::takeUpMatch(const MatchPtr& match) {
    if (const auto current = currentMatch(); current && current != match) {
        dropCurrentMatch();
        voiceChat_.reset();
    }
    if (!currentOpponent_ && !opponentLoadPending_) {
        opponentLoadPending_ = true;
        later(kOpponentLoadDelay, [match](GameCenter& self) {
            self.opponentLoadPending_ = false;
            self.loadOpponentInfoForMatch(match);
        });
    }
    if (!voiceChat_) {
        prepareVoiceChat();
        if (!isVoiceChatMuted()) startVoiceChat();
    }
}

void GameCenter::handleAcceptance(const MatchPtr& match, const std::vector<std::string>&, const std::string& control) {
    Log("received accept of new match");
    if (control == MatchControl::kAcceptSecond) {
        sendMoveData(MatchControl::kGo, match);
        setCurrentMatch(match);
        return;
    }
    setCurrentMatch(match);
    if (auto d = delegate()) d->presentSelection(nullptr);
    stopIndicator();
}

void GameCenter::handleGo(const MatchPtr& match, const std::vector<std::string>&, const std::string&) {
    Log("received new game first move forward");
    setCurrentMatch(match);
    if (auto d = delegate()) d->presentSelection(nullptr);
    stopIndicator();
}

void GameCenter::handleDrawMessage(const MatchPtr& match, const std::vector<std::string>&, const std::string& control) {
    const bool proposition = control == MatchControl::kDrawProposal;
    Log(proposition ? "received draw proposition" : "received draw rejection");
    if (!isRemoteGameRunning()) {
        Log("Draw message outside a running two-device game ignored");
        return;
    }
    setCurrentMatch(match);
    postDrawMessage(proposition);
}

void GameCenter::handleRepeatRequest(const MatchPtr&, const std::vector<std::string>&, const std::string&) {
    Log("received data repeat request");
    answerRepeatRequest();
}

void GameCenter::handleVoiceProbe(const MatchPtr&, const std::vector<std::string>&, const std::string&) {
    answerVoiceProbe();
}

void GameCenter::handleVoiceAnswer(const MatchPtr&, const std::vector<std::string>&, const std::string&) {
    // The answer to our voice probe: nothing to do.
}

bool GameCenter::admitNewGameFromPeer() {
    // Inside the window a new game is taken only when no two-device game is being played and none
    // waits to start: the honest case is a rematch, which follows a game that is over.
    const bool betweenGames = !isRemoteGameRunning() && !pendingInvitedTurn_;
    if (now() < peerNewGameDeadline_ && !betweenGames) {
        if (!std::exchange(peerNewGameDropLogged_, true))
            Log("New games from the opponent dropped until the handshake window is over");
        return false;
    }
    peerNewGameDeadline_ = now() + kInitiationWindow;
    peerNewGameDropLogged_ = false;
    return true;
}

void GameCenter::handleProposing(const MatchPtr& match, const std::vector<std::string>& controls, const std::string&) {
    Log("Initiating new remote game");
    resetDrawState();
    initiationDeadline_ = now() + kInitiationWindow;
    std::string proposal = startTurn_ == 1 ? MatchControl::kProposeFirst : MatchControl::kProposeSecond;
    if (posOfControlString(MatchControl::kRematch, &controls) >= 0) proposal += std::string(" ") + MatchControl::kRematch;
    sendMoveData(proposal, match);
    setCurrentMatch(match);
    if (auto d = delegate()) {
        d->startRemoteGameWithTurn(startTurn_);
        d->cleanSelection();
    }
    startIndicator();
}

void GameCenter::handleAccepting(const MatchPtr& match, const std::vector<std::string>& controls,
                                 const std::string& proposal) {
    Log("received new match invitation");
    const bool proposing = gameInitiationInProgress();
    if (!proposing) {
        dismissViewControllerInternal();
    } else {
        // Both copies proposed at once: the player whose identifier sorts first stays the proposer.
        Log("Hanshake problem detected");
        const auto players = match->players();
        const std::string opponent = players.empty() ? std::string() : players.front().playerID;
        if (!opponent.empty() && playerID_ && *playerID_ < opponent) {
            Log("First-hand player ignoring redundant invite");
            return;
        }
        Log("Second-hand player changing to be second");
    }
    resetDrawState();
    const bool proposerFirst = proposal == MatchControl::kProposeFirst;
    sendMoveData(proposerFirst ? MatchControl::kAcceptFirst : MatchControl::kAcceptSecond, match);
    double delay = 0.0;
    if (!proposing && posOfControlString(MatchControl::kRematch, &controls) >= 0) {
        if (auto d = delegate()) d->flipBoard();
        delay = 1.0;
    }
    setCurrentMatch(match);
    // One start waits at a time; a repeated proposal only changes the turn it starts with.
    const bool startPending = pendingInvitedTurn_.has_value();
    pendingInvitedTurn_ = proposerFirst ? 2 : 1;
    if (!startPending) {
        later(delay, [](GameCenter& self) {
            const auto turn = std::exchange(self.pendingInvitedTurn_, std::nullopt);
            if (auto d = self.delegate(); d && turn) d->startRemoteInvitedGameWithTurn(*turn);
        });
    }
    if (!proposerFirst) {
        if (auto d = delegate()) d->cleanSelection();
        startIndicator();
    }
}

void GameCenter::handleMoves(const MatchPtr& match, const std::string& moves) {
    if (MatchProtocol::TokenCount(moves.size()) > MatchProtocol::kMaxHistoryRecords)
        return abandonMatch(match, MatchProtocol::kTooLongHistory);
    setCurrentMatch(match);
    const auto remote = remotePlayerOf(delegate());
    if (!remote) {
        Log("Moves received without a two-device game; dropped");
        return;
    }
    remote->startApplyingRemoteMove(moves);
}
