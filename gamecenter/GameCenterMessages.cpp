// The match message protocol: sending, and taking apart and acting on what the other copy sent.
#include <cstdio>

#include "core/CheckersGameJudge.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemotePlayer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using platform::Log;
using platform::RunLoop;

namespace {
constexpr double kRepeatDelay = 0.1;
constexpr double kVoiceProbeAnswerDelay = 1.0;
constexpr double kInitiationWindow = 5.0;
}  // namespace

int GameCenter::posOfControlString(const std::string& prefix, const std::vector<std::string>* strings) {
    return MatchProtocol::posOfControlString(prefix, strings);
}

void GameCenter::sendMoveData(const std::string& text) {
    if (!RunLoop::isMainThread()) {
        later(0.0, [text](GameCenter& self) { self.sendMoveData(text); });
        return;
    }
    sendMoveData(text, currentMatch());
}

void GameCenter::sendMoveData(const std::string& text, const MatchPtr& match) {
    if (!match) return;
    Log("Send: " + text);
    lastSentData_ = text;
    handleError(match->sendDataToAllPlayers(text, platform::MatchSendDataReliable));
}

void GameCenter::startIndicator() {
    if (auto d = delegate())
        if (auto gadget = d->activityGadget()) gadget->startAnimating();
}

void GameCenter::stopIndicator() {
    if (auto d = delegate())
        if (auto gadget = d->activityGadget()) gadget->stopAnimating();
}

void GameCenter::receivedMoveForMatch(const MatchPtr& match, const std::string& data) {
    if (!match) {
        Log("receivedMoveForMatch() nil");
        return;
    }
    Log("Received: " + MatchProtocol::Printable(data));
    const auto length = MatchProtocol::Utf8Length(data);
    if (!length || !MatchProtocol::IsAcceptedLength(*length)) {
        Log("Corruped data length received");
        char line[64];
        std::snprintf(line, sizeof line, "%d %d ", length ? static_cast<int>(*length) : -1, static_cast<int>(data.size()));
        Log(line + MatchProtocol::Printable(data));
        later(kRepeatDelay, [](GameCenter& self) { self.sendMoveData("X[DRP11]"); });
        return;
    }
    // Beyond the length, every token must be a control or move string; anything else is dropped.
    const auto message = MatchProtocol::Split(data);
    if (!message) {
        Log("Malformed match message dropped");
        return;
    }

    if (const auto current = currentMatch(); current && current != match) {
        dropCurrentMatch();
        voiceChat_.reset();
    }
    if (!currentOpponent_) {
        later(0.1, [match](GameCenter& self) { self.loadOpponentInfoForMatch(match); });
    }
    if (!voiceChat_) {
        prepareVoiceChat();
        if (!isVoiceChatMuted()) startVoiceChat();
    }

    const auto& controls = message->controls;
    const auto has = [&](const char* prefix) { return posOfControlString(prefix, &controls) >= 0; };
    if (has("X[NGSP") || data.empty()) {
        handleProposing(match, controls);
    } else if (has("X[NGTP")) {
        handleAccepting(match, controls, controls[posOfControlString("X[NGTP", &controls)]);
    } else if (has("X[NGTA")) {
        Log("received accept of new match");
        if (controls[posOfControlString("X[NGTA", &controls)][6] == '2') {
            sendMoveData("X[NGTG2]", match);
            setCurrentMatch(match);
        } else {
            setCurrentMatch(match);
            if (auto d = delegate()) d->presentSelection(nullptr);
            stopIndicator();
        }
    } else if (has("X[NGTG2]")) {
        Log("received new game first move forward");
        setCurrentMatch(match);
        if (auto d = delegate()) d->presentSelection(nullptr);
        stopIndicator();
    } else if (has("X[EGDP")) {
        Log("received draw proposition");
        setCurrentMatch(match);
        later(0.0, [](GameCenter& self) {
            if (auto d = self.delegate()) d->handleDrawPoposition();
        });
    } else if (has("X[EGDR")) {
        Log("received draw rejection");
        setCurrentMatch(match);
        later(0.0, [](GameCenter& self) {
            if (auto d = self.delegate()) d->handleDrawRejection();
        });
    } else if (has("X[DRP")) {
        Log("received data repeat request");
        later(kRepeatDelay, [](GameCenter& self) {
            if (self.lastSentData_) self.sendMoveData(*self.lastSentData_);
        });
    } else if (has("X[VCP")) {
        later(kVoiceProbeAnswerDelay, [](GameCenter& self) { self.sendMoveData("X[VCC11]"); });
    } else if (has("X[VCC")) {
        // The answer to our voice probe: nothing to do.
    } else {
        handleMoves(match, message->moves);
    }
}

void GameCenter::handleProposing(const MatchPtr& match, const std::vector<std::string>& controls) {
    Log("Initiating new remote game");
    gameInitiationInProgress_ = true;
    later(kInitiationWindow, [](GameCenter& self) { self.gameInitiationEnded(); });
    std::string proposal = startTurn_ == 1 ? "X[NGTP1]" : "X[NGTP2]";
    if (posOfControlString("X[NGRP", &controls) >= 0) proposal += " X[NGRP1]";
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
    const bool proposing = gameInitiationInProgress_;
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
    const bool proposerFirst = proposal[6] == '1';
    sendMoveData(proposerFirst ? "X[NGTA1]" : "X[NGTA2]", match);
    double delay = 0.0;
    if (!proposing && posOfControlString("X[NGRP", &controls) >= 0) {
        if (auto d = delegate()) d->flipBoard();
        delay = 1.0;
    }
    setCurrentMatch(match);
    const int turn = proposerFirst ? 2 : 1;
    later(delay, [turn](GameCenter& self) {
        if (auto d = self.delegate()) d->startRemoteInvitedGameWithTurn(turn);
    });
    if (!proposerFirst) {
        if (auto d = delegate()) d->cleanSelection();
        startIndicator();
    }
}

void GameCenter::handleMoves(const MatchPtr& match, const std::string& moves) {
    setCurrentMatch(match);
    const auto d = delegate();
    const auto judge = d ? d->judge() : nullptr;
    const auto remote = judge ? std::dynamic_pointer_cast<RemotePlayer>(judge->SecondPlayer()) : nullptr;
    if (!remote) {
        Log("Moves received without a two-device game; dropped");
        return;
    }
    remote->startApplyingRemoteMove(moves);
}
