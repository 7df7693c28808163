#pragma once
// The judge's player for the opponent on the other device. After every local move it sends the
// whole history string over the link; it applies what the other device sends through the same
// judge operations a local player's taps use, turning every square by 180 degrees (each device
// shows its own player at the bottom).
//
// The other device is not trusted. Received move parts wait in one bounded queue and are applied
// by one applier thread at a time, in arrival order. A received history must agree with this
// game on every record both have, except that the other player's surrender may stand where this
// game has local moves the other device had not yet received. Only records of the remote side, on
// its turn, are applied, and a step is kept only when this game stores it under the tag it came
// with; a draw record counts only while a draw this device proposed is pending; a forced undo
// takes back only the remote side's last move, never in a finished game. Anything else is refused
// with a log line and a repeat request, and the rest of that message is not applied. A forced undo
// holds the applier until the screen's undo is done or dropped, so no record overtakes it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/BoardTypes.h"
#include "core/CheckersPlayer.h"

class CheckersGameJudge;
class GameCenter;
struct MoveRecord;

class RemotePlayer : public CheckersPlayer {
public:
    // Received messages waiting for the applier, and their records; past either the match ends.
    static constexpr size_t kMaxQueuedMessages = 8;
    static constexpr size_t kMaxQueuedRecords = 80000;  // four of the longest histories

    explicit RemotePlayer(std::shared_ptr<GameCenter> center);
    // The player of the process-wide link.
    RemotePlayer();

    // The local player has just moved: send the history (unless the applier itself caused the
    // notice, or there is no match).
    void NotifyAboutYourTurn() override;
    void NotifyAboutGameEnd() override;

    void MakeMove();
    void MakeMoveInternal();
    // The local player's draw proposal (on the main thread): from it until the other device
    // declines it (or accepts it with a draw record) a draw record from the other device ends the
    // game; at any other time one is refused. The link keeps that state (GameCenter's
    // drawProposalSent()), as it sees every offer sent and every answer received.
    void sendProposeDraw();
    void sendDeclineDraw();

    // The move part of a received message, on the calling thread.
    void remoteMoveReceived(const std::string& history);
    void remoteMoveReceivedInternal(const std::string& history);
    // Called by the link on the main thread: queues `history` for the applier, behind every
    // message that arrived before it.
    void startApplyingRemoteMove(const std::string& history);

    // The applier is inside a judge operation.
    bool isRoutedMoveInProgress() const { return isRoutedMoveInProgress_.load(); }
    size_t queuedMessages() const;
    // The applier thread is running (messages wait or one is being applied).
    bool isApplying() const;
    // The applier waits until the screen's forced undo is done or dropped.
    bool isWaitingForForcedUndo() const { return waitingForUndo_.load(); }

    // Whether `record` is the last of exactly `count` records of the judge's history: what a
    // forced undo checks before it takes a record back.
    static bool isLastRecord(const CheckersGameJudge& judge, size_t count, const std::string& record);

private:
    std::shared_ptr<RemotePlayer> self();
    // Takes the history now and sends it from a thread of its own.
    void startSending();
    void sendTaken(const std::string& text, uint64_t ticket);
    void sendWithHistory(const std::string& control);
    // Tells the screen about the game of `judge` (dropped, with a line naming `what`, when another
    // game is on screen by then).
    void report(CheckersGameJudge& judge, std::string what, void (*call)(class RemoteGameDelegate&));
    void applyQueued();
    // Applies one new record of the other device (turned into this frame); the reason when it is
    // refused.
    const char* applyRecord(CheckersGameJudge& judge, const MoveRecord& record);
    // Whether `theirs` is `own` up to record `from`, then the other player's surrender where `own`
    // has only local steps the other device had not received when it gave up.
    bool surrenderCrossedLocalMoves(const std::vector<MoveRecord>& theirs, const std::vector<std::string_view>& own,
                                    size_t from) const;
    void forcedUndo(CheckersGameJudge& judge, size_t count, const std::string& record);
    void refuse(const char* why, const std::string& received);

    std::weak_ptr<GameCenter> center_;
    std::atomic<bool> isRoutedMoveInProgress_{false};
    std::atomic<bool> waitingForUndo_{false};
    mutable std::mutex queueMutex_;
    std::deque<std::string> queue_;
    size_t queuedRecords_ = 0;
    bool applierRunning_ = false;
    std::string lastRefused_;  // a refused text asks for a repeat once, not again and again
    std::mutex sendMutex_;
    uint64_t sendTickets_ = 0;     // histories taken for sending, numbered in notice order
    uint64_t lastSentTicket_ = 0;  // the newest one handed to the link
};
