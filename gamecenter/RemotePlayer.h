#pragma once
// The judge's player for the opponent on the other device. After every local move it sends the
// whole history string over the link; it applies what the other device sends through the same
// judge operations a local player's taps use, on a background thread, turning every square by 180
// degrees (each device shows its own player at the bottom). Received messages are applied one at a
// time, in the order they arrived.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/BoardTypes.h"
#include "core/CheckersPlayer.h"

class GameCenter;

class RemotePlayer : public CheckersPlayer {
public:
    explicit RemotePlayer(std::shared_ptr<GameCenter> center);
    // The player of the process-wide link.
    RemotePlayer();

    // The local player has just moved: send the history (unless a received message is being
    // applied, or there is no match).
    void NotifyAboutYourTurn() override;
    void NotifyAboutGameEnd() override;

    void MakeMove();
    void MakeMoveInternal();
    void sendProposeDraw();
    void sendDeclineDraw();

    // The move part of a received message, on the calling (background) thread.
    void remoteMoveReceived(const std::string& history);
    void remoteMoveReceivedInternal(const std::string& history);
    // Called by the link on the main thread: applies `history` on a new thread after every message
    // that arrived before it.
    void startApplyingRemoteMove(const std::string& history);

    bool isRoutedMoveInProgress() const { return isRoutedMoveInProgress_.load(); }

    // A square named in the other device's frame, in this device's frame: "e2" there is column 3,
    // row 1 here (d7). NoPosition for a letter or digit off the board.
    static BoardPosition TurnedSquare(char file, char rank);

private:
    std::shared_ptr<RemotePlayer> self();
    void sendWithHistory(const std::string& control);
    void postToDelegate(void (*call)(class RemoteGameDelegate&));

    std::weak_ptr<GameCenter> center_;
    std::atomic<bool> isRoutedMoveInProgress_{false};
    std::mutex orderMutex_;
    std::condition_variable orderChanged_;
    uint64_t nextTicket_ = 0;
    uint64_t servingTicket_ = 0;
};
