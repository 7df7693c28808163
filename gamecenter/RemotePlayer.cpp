#include "gamecenter/RemotePlayer.h"

#include <latch>
#include <optional>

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

size_t recordCount(const std::string& history) { return MatchProtocol::TokenCount(history.size()); }

size_t historyCount(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->Count() : 0;
}

std::string historyText(const CheckersGameJudge& judge) {
    const auto history = judge.History();
    return history ? history->ToString() : std::string();
}

// The records of a received history, each part read once and turned into this device's frame; the
// reason when it is refused. Past the bound the parts are still checked but no longer kept.
const char* readTurned(const std::string& received, std::vector<MoveRecord>& theirs) {
    bool tooLong = false;
    for (const auto part : SplitHistory(received)) {
        const auto record = MoveRecord::parse(part);
        if (!record) return "Malformed history refused";
        if (theirs.size() == MatchProtocol::kMaxHistoryRecords) tooLong = true;
        else theirs.push_back(record->turned());
    }
    return tooLong ? MatchProtocol::kTooLongHistory : nullptr;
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

void RemotePlayer::sendProposeDraw() { sendWithHistory(MatchControl::kDrawProposal); }

void RemotePlayer::sendDeclineDraw() { sendWithHistory(MatchControl::kDrawRejection); }

void RemotePlayer::report(CheckersGameJudge& judge, std::string what, void (*call)(RemoteGameDelegate&)) {
    if (const auto center = center_.lock())
        center->postGameReport(judge.shared_from_this(), std::move(what), call);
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
    std::vector<MoveRecord> theirs;
    if (const char* why = readTurned(received, theirs)) return refuse(why, received);
    const std::string ownText = historyText(*j);
    const auto own = SplitHistory(ownText);
    for (size_t i = 0; i < theirs.size() && i < own.size(); ++i) {
        const auto mine = MoveRecord::parse(own[i]);
        if (mine && theirs[i].samePlay(*mine)) continue;
        if (!surrenderCrossedLocalMoves(theirs, own, i))
            return refuse("Received history disagrees with this game; refused", received);
        // The other player gave up before our last moves reached it: the game ends with its
        // surrender here too, so both devices keep the same result.
        Log("Surrender that crossed a local move applied");
        if (const char* why = applyRecord(*j, theirs.back())) return refuse(why, received);
        return;
    }
    if (theirs.size() < own.size()) {
        // A finished game stays finished: the move that ended it is never taken back.
        if (j->Status() != StatusPlaying) {
            Log("Take-back after the end of the game ignored");
            return;
        }
        // Only the other device's own last move may be taken back; a history that is merely
        // behind this one (our move still on its way) changes nothing.
        const auto last = MoveRecord::parse(own.back());
        if (theirs.size() + 1 != own.size() || !last || last->isSpecial() ||
            last->side != (MyCheckerType() != 0 ? CheckerTypeBlack : CheckerTypeWhite)) {
            Log("Received history behind this game; ignored");
            return;
        }
        forcedUndo(*j, own.size(), std::string(own.back()));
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

bool RemotePlayer::surrenderCrossedLocalMoves(const std::vector<MoveRecord>& theirs,
                                              const std::vector<std::string_view>& own, size_t from) const {
    if (from + 1 != theirs.size() || theirs.back().type != MoveTypeSurrender) return false;
    const int local = MyCheckerType() != 0 ? CheckerTypeWhite : CheckerTypeBlack;
    for (size_t i = from; i < own.size(); ++i) {
        const auto mine = MoveRecord::parse(own[i]);
        if (!mine || mine->isSpecial() || mine->side != local) return false;
    }
    return true;
}

const char* RemotePlayer::applyRecord(CheckersGameJudge& j, const MoveRecord& record) {
    const int side = MyCheckerType();
    const bool special = record.type == MoveTypeDraw || record.type == MoveTypeSurrender;
    // The other device appends a draw record only when it accepts a draw this device proposed.
    const auto center = center_.lock();
    if (record.type == MoveTypeDraw && !(center && center->drawProposalSent()))
        return "Draw record without a proposal of ours refused";
    // The record comes from the other device: a surrender gives up for its player, whoever is to
    // move here. Only its steps are the applier's own doing.
    std::optional<ApplyingScope> applying;
    if (!special) applying.emplace(isRoutedMoveInProgress_);
    const auto history = j.History();
    const size_t before = history ? history->Count() : 0;
    if (const char* why = ApplyMoveRecord(j, record, {.onlySide = side, .surrenderSide = side})) return why;
    // A step is applied by its squares; its tag must also be the one this game writes for it, or
    // every later history of the other device would disagree with the one stored here. The step's
    // record is read at the place it took: the local player may have answered it already.
    if (!special) {
        const auto added = history ? history->MovesFrom(before) : CheckersGameHistory::MoveList{};
        const std::string stored = added.empty() ? std::string() : added.front()->ToString();
        const auto read = MoveRecord::parse(stored);
        if (!read || !read->samePlay(record)) {
            // An answer made to it already stays; the step is taken back only while it is last.
            if (isLastRecord(j, before + 1, stored)) j.UndoLastRoutedMove();
            return "Received record differs from the one this game stores; taken back and refused";
        }
    }
    if (record.type == MoveTypeDraw) {
        center->drawProposalAccepted();
        report(j, "Opponent's draw", [](RemoteGameDelegate& d) { d.presentRemoteDraw(); });
    }
    if (record.type == MoveTypeSurrender)
        report(j, "Opponent's surrender", [](RemoteGameDelegate& d) { d.presentRemoteSurrender(); });
    return nullptr;
}

bool RemotePlayer::isLastRecord(const CheckersGameJudge& judge, size_t count, const std::string& record) {
    const auto history = judge.History();
    const auto last = history ? history->LastMove() : nullptr;
    return last && history->Count() == count && last->ToString() == record;
}

void RemotePlayer::forcedUndo(CheckersGameJudge& j, size_t count, const std::string& record) {
    const auto center = center_.lock();
    if (!center) return;
    // The screen undoes on a thread of its own; the next message waits until that undo is done or
    // dropped, so moves and undos stay in the order they came. The screen keeps the hold while it
    // undoes; every other way the report can go (dropped here or there, never run) lets go of it,
    // and the last copy going opens the latch.
    const auto undone = std::make_shared<std::latch>(1);
    std::shared_ptr<void> hold(nullptr, [undone](void*) { undone->count_down(); });
    Log("Forced undo asked for " + record);
    center->postGameReport(j.shared_from_this(), "Forced undo of " + record,
                           [count, record, hold](RemoteGameDelegate& d) {
                               // A local move made while this call waited would otherwise be the one
                               // taken back.
                               const auto judge = d.judge();
                               if (judge && isLastRecord(*judge, count, record)) d.makeForcedUndo(count, record, hold);
                               else Log("Forced undo of " + record + " dropped: no longer the last record");
                           });
    hold.reset();
    // The main loop runs the report only after this returns.
    if (platform::RunLoop::isMainThread()) return;
    waitingForUndo_ = true;
    undone->wait();
    waitingForUndo_ = false;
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
