#include "gamecenter/RemotePlayer.h"

#include <chrono>
#include <optional>
#include <thread>

#include "chess/ApplyMoveRecord.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

using platform::Log;

namespace {

constexpr double kStepPause = 0.7;

// Set on the applier's thread while it is inside a judge operation: the turn notices the judge
// sends from there are the applier's own doing, not a local move.
thread_local bool tApplying = false;

size_t recordCount(const std::string& history) { return history.empty() ? 0 : (history.size() + 1) / 9; }

size_t historyCount(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->Count() : 0;
}

std::string historyText(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->ToString() : std::string();
}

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
    const auto square = ParseSquare(file, rank);
    return square ? ::TurnedSquare(*square) : NoPosition;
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
    // The history as this notice leaves it: a thread that starts late must not send a game that
    // has moved on meanwhile (the other side's move already applied) in place of this one.
    const auto j = judge();
    std::string text = j ? historyText(*j) : std::string();
    if (text.empty()) return;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(sendMutex_);
        ticket = ++sendTickets_;
    }
    const auto me = self();
    if (!platform::startThread([me, text = std::move(text), ticket] { me->sendTaken(text, ticket); }, "remote-send"))
        center->abandonMatch("No thread to send the move; match ended");
}

void RemotePlayer::sendTaken(const std::string& text, uint64_t ticket) {
    const auto center = center_.lock();
    if (!center) return;
    // Send threads may run in any order. A history older than one already handed on would reach
    // the other device after it and read there as a take-back, so it is dropped; the hand-off
    // happens under the lock, so the main thread sends in the order the histories were taken.
    std::lock_guard lock(sendMutex_);
    if (ticket < lastSentTicket_) return;
    lastSentTicket_ = ticket;
    center->sendMoveData(text);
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
    // Everything this thread logs comes of the other device's messages, so it is bounded per match.
    const platform::LimitedLogScope limited(GameCenter::peerLogOf(center_.lock()));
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
    // Every part of a checked history is a record; theirs are turned into this device's frame.
    std::vector<MoveRecord> theirs;
    for (const auto part : SplitHistory(received)) {
        if (theirs.size() == MatchProtocol::kMaxHistoryRecords)
            return refuse(MatchProtocol::kTooLongHistory, received);
        theirs.push_back(MoveRecord::parse(part)->turned());
    }
    const std::string ownText = historyText(*j);
    const auto own = SplitHistory(ownText);
    for (size_t i = 0; i < theirs.size() && i < own.size(); ++i) {
        const auto mine = MoveRecord::parse(own[i]);
        if (!mine || !theirs[i].samePlay(*mine))
            return refuse("Received history disagrees with this game; refused", received);
    }
    if (theirs.size() < own.size()) {
        // Only the other device's own last move may be taken back; a history that is merely
        // behind this one (our move still on its way) changes nothing.
        const auto last = MoveRecord::parse(own.back());
        if (theirs.size() + 1 != own.size() || !last || last->isSpecial() ||
            last->side != (MyCheckerType() != 0 ? CheckerTypeBlack : CheckerTypeWhite)) {
            Log("Received history behind this game; ignored");
            return;
        }
        forcedUndo(*j, own.size());
        return;
    }
    for (size_t i = own.size(); i < theirs.size(); ++i) {
        // The screen shows the moves one by one.
        if (i > own.size()) platform::Clock::current()->sleep(kStepPause);
        // A local move or an undo during the pause leaves the rest of the message out of step.
        if (historyCount(*j) != i) return refuse("Game changed while the message was applied; rest refused", received);
        if (const char* why = applyRecord(*j, theirs[i])) return refuse(why, received);
    }
}

const char* RemotePlayer::applyRecord(CheckersGameJudge& j, const MoveRecord& record) {
    const int side = MyCheckerType();
    const bool special = record.type == MoveTypeDraw || record.type == MoveTypeSurrender;
    // The record comes from the other device: a surrender gives up for its player, whoever is to
    // move here. Only its steps are the applier's own doing.
    std::optional<ApplyingScope> applying;
    if (!special) applying.emplace(isRoutedMoveInProgress_);
    if (const char* why = ApplyMoveRecord(j, record, {.onlySide = side, .surrenderSide = side})) return why;
    if (record.type == MoveTypeDraw) postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteDraw(); });
    if (record.type == MoveTypeSurrender)
        postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteSurrender(); });
    return nullptr;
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
