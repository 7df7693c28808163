#include "gamecenter/RemotePlayer.h"

#include <chrono>
#include <thread>

#include "chess/ChessGameJudge.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

using platform::Log;

namespace {

constexpr double kStepPause = 0.7;

// Set on the applier's thread while it is inside a judge operation: the turn notices the judge
// sends from there are the applier's own doing, not a local move.
thread_local bool tApplying = false;

int figureForLetter(char c) {
    switch (c) {
        case 'q': return FigureQueen;
        case 'r': return FigureRook;
        case 'b': return FigureBishop;
        case 'n': return FigureKnight;
        case 'p': return FigurePawn;
        default: return 0;
    }
}

size_t recordCount(const std::string& history) { return history.empty() ? 0 : (history.size() + 1) / 9; }

size_t historyCount(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->Count() : 0;
}

std::string historyText(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->ToString() : std::string();
}

char letterFor(int side) { return side != 0 ? 'B' : 'W'; }

class ApplyingScope {
public:
    explicit ApplyingScope(std::atomic<bool>& flag) : flag_(flag) {
        tApplying = true;
        flag_ = true;
    }
    ~ApplyingScope() {
        flag_ = false;
        tApplying = false;
    }

private:
    std::atomic<bool>& flag_;
};

}  // namespace

RemotePlayer::RemotePlayer(std::shared_ptr<GameCenter> center) : center_(std::move(center)) {}

RemotePlayer::RemotePlayer() : RemotePlayer(GameCenter::instance()) {}

std::shared_ptr<RemotePlayer> RemotePlayer::self() {
    return std::static_pointer_cast<RemotePlayer>(shared_from_this());
}

BoardPosition RemotePlayer::TurnedSquare(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return NoPosition;
    return MakeBoardPosition('h' - file, rank - '1');
}

size_t RemotePlayer::queuedMessages() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

bool RemotePlayer::isApplying() const {
    std::lock_guard lock(queueMutex_);
    return applierRunning_;
}

// --- Sending ---

void RemotePlayer::NotifyAboutYourTurn() {
    CheckersPlayer::NotifyAboutYourTurn();
    if (tApplying) return;
    startSending();
}

void RemotePlayer::NotifyAboutGameEnd() { startSending(); }

void RemotePlayer::startSending() {
    const auto center = center_.lock();
    if (!center || !center->currentMatch()) return;
    const auto me = self();
    if (!platform::startThread([me] { me->MakeMove(); }, "remote-send"))
        center->abandonMatch("No thread to send the move; match ended");
}

void RemotePlayer::MakeMove() { MakeMoveInternal(); }

void RemotePlayer::MakeMoveInternal() {
    const auto j = judge();
    const auto center = center_.lock();
    if (!j || !center) return;
    const std::string text = historyText(*j);
    if (!text.empty()) center->sendMoveData(text);
}

void RemotePlayer::sendWithHistory(const std::string& control) {
    const auto center = center_.lock();
    if (!center) return;
    const auto j = judge();
    const std::string text = j ? historyText(*j) : std::string();
    center->sendMoveData(text.empty() ? control : control + " " + text);
}

void RemotePlayer::sendProposeDraw() { sendWithHistory("X[EGDP1]"); }

void RemotePlayer::sendDeclineDraw() { sendWithHistory("X[EGDR1]"); }

void RemotePlayer::postToDelegate(void (*call)(RemoteGameDelegate&)) {
    std::weak_ptr<GameCenter> weak = center_;
    platform::RunLoop::main().post([weak, call] {
        const auto center = weak.lock();
        if (auto d = center ? center->delegate() : nullptr) call(*d);
    });
}

// --- The queue and its one applier ---

void RemotePlayer::startApplyingRemoteMove(const std::string& history) {
    const size_t records = recordCount(history);
    bool full = false, startApplier = false;
    {
        std::lock_guard lock(queueMutex_);
        full = queue_.size() >= kMaxQueuedMessages || queuedRecords_ + records > kMaxQueuedRecords;
        if (!full) {
            queue_.push_back(history);
            queuedRecords_ += records;
            startApplier = !applierRunning_;
            applierRunning_ = true;
        }
    }
    const auto center = center_.lock();
    if (full) {
        if (center) center->abandonMatch("Too many moves waiting from the opponent; match ended");
        return;
    }
    if (!startApplier) return;
    const auto me = self();
    if (platform::startThread([me] { me->applyQueued(); }, "remote-apply")) return;
    {
        std::lock_guard lock(queueMutex_);
        queue_.clear();
        queuedRecords_ = 0;
        applierRunning_ = false;
    }
    if (center) center->abandonMatch("No thread for the opponent's moves; match ended");
}

void RemotePlayer::applyQueued() {
    for (;;) {
        std::string next;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                applierRunning_ = false;
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
            queuedRecords_ -= recordCount(next);
        }
        remoteMoveReceived(next);
    }
}

// --- Applying one received history ---

void RemotePlayer::remoteMoveReceived(const std::string& history) { remoteMoveReceivedInternal(history); }

void RemotePlayer::remoteMoveReceivedInternal(const std::string& received) {
    const auto j = judge();
    if (!j) return;
    if (received.empty()) {
        Log("Empty move part ignored");
        return;
    }
    if (!MatchProtocol::IsHistoryString(received)) return refuse("Malformed history refused", received);
    const auto theirs = MatchProtocol::Records(received);
    if (theirs.size() > MatchProtocol::kMaxHistoryRecords) return refuse("History longer than any game refused", received);
    const auto own = MatchProtocol::Records(historyText(*j));
    for (size_t i = 0; i < theirs.size() && i < own.size(); ++i) {
        if (!MatchProtocol::SameRecord(MatchProtocol::TurnedRecord(theirs[i]), own[i]))
            return refuse("Received history disagrees with this game; refused", received);
    }
    if (theirs.size() < own.size()) {
        // Only the other device's own last move may be taken back; a history that is merely
        // behind this one (our move still on its way) changes nothing.
        const std::string& last = own.back();
        if (theirs.size() + 1 != own.size() || MatchProtocol::IsSpecialRecord(last) ||
            last[0] != letterFor(MyCheckerType())) {
            Log("Received history behind this game; ignored");
            return;
        }
        forcedUndo(*j, own.size());
        return;
    }
    const auto chess = std::dynamic_pointer_cast<ChessGameJudge>(j);
    for (size_t i = own.size(); i < theirs.size(); ++i) {
        // The screen shows the moves one by one.
        if (i > own.size()) platform::Clock::current()->sleep(kStepPause);
        // A local move or an undo during the pause leaves the rest of the message out of step.
        if (historyCount(*j) != i) return refuse("Game changed while the message was applied; rest refused", received);
        if (const char* why = applyRecord(*j, chess.get(), theirs[i])) return refuse(why, received);
    }
}

const char* RemotePlayer::applyRecord(CheckersGameJudge& j, ChessGameJudge* chess, const std::string& m) {
    const int side = MyCheckerType();
    if (j.Status() != StatusPlaying) return "Record after the end of the game refused";
    const char tag = m[4];
    if (tag == '=') {
        j.DeclareWithdraw();
        postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteDraw(); });
        return nullptr;
    }
    if (tag == '.') {
        // The record comes from the other device: its player gives up, whoever is to move here.
        j.DeclareSurrender(side);
        postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteSurrender(); });
        return nullptr;
    }
    if (MatchProtocol::TurnedRecord(m)[0] != letterFor(side) || j.TurnCheckerType() != side)
        return "Move for the local player's side refused";
    const BoardPosition from = TurnedSquare(m[2], m[3]);
    const BoardPosition to = TurnedSquare(m[5], m[6]);
    if (const int figure = figureForLetter(tag); figure != 0 && chess) chess->setUpgradeFigureType(figure);
    ApplyingScope applying(isRoutedMoveInProgress_);
    bool done = tag == '-' ? j.SkipMove(side) : j.PerformMoveFrom(from, to);
    if (!done && tag != '-' && j.CanSkipMove(side)) {
        Log("Skipping move");
        j.SkipMove(side);
        // Only while the turn is still the remote side's: never a move of the local player.
        done = j.TurnCheckerType() == side && j.PerformMoveFrom(from, to);
    }
    return done ? nullptr : "Judge perform move failed";
}

void RemotePlayer::forcedUndo(CheckersGameJudge& j, size_t count) {
    const auto asked = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<GameCenter> weak = center_;
    platform::RunLoop::main().post([weak, asked] {
        const auto center = weak.lock();
        if (auto d = center ? center->delegate() : nullptr) d->makeForcedUndo();
        *asked = true;
    });
    if (platform::RunLoop::isMainThread()) return;
    // The screen undoes on a thread of its own; the next message waits until the undo is done, so
    // moves and undos stay in the order they came. The bound is real time: it waits for other
    // threads, not for the game's clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kForcedUndoWait);
    while ((!asked->load() || historyCount(j) >= count) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void RemotePlayer::refuse(const char* why, const std::string& received) {
    Log(why);
    {
        std::lock_guard lock(queueMutex_);
        if (received == lastRefused_) return;
        lastRefused_ = received;
    }
    if (const auto center = center_.lock()) center->requestRepeat();
}
