#include "gamecenter/RemotePlayer.h"

#include <sstream>
#include <vector>

#include "chess/ChessGameJudge.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "gamecenter/GameCenter.h"
#include "gamecenter/RemoteGameDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

using platform::Log;

namespace {

constexpr double kStepPause = 0.7;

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

std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(' ', start);
        parts.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return parts;
}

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

void RemotePlayer::NotifyAboutYourTurn() {
    CheckersPlayer::NotifyAboutYourTurn();
    if (isRoutedMoveInProgress_.load()) return;
    const auto center = center_.lock();
    if (!center || !center->currentMatch()) return;
    const auto me = self();
    platform::startThread([me] { me->MakeMove(); }, "remote-send");
}

void RemotePlayer::NotifyAboutGameEnd() {
    const auto center = center_.lock();
    if (!center || !center->currentMatch()) return;
    const auto me = self();
    platform::startThread([me] { me->MakeMove(); }, "remote-send");
}

void RemotePlayer::MakeMove() { MakeMoveInternal(); }

void RemotePlayer::MakeMoveInternal() {
    const auto j = judge();
    const auto center = center_.lock();
    if (!j || !center) return;
    const auto history = j->History();
    const std::string text = history ? history->ToString() : std::string();
    if (!text.empty()) center->sendMoveData(text);
}

void RemotePlayer::sendWithHistory(const std::string& control) {
    const auto center = center_.lock();
    if (!center) return;
    const auto j = judge();
    const auto history = j ? j->History() : nullptr;
    const std::string text = history ? history->ToString() : std::string();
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

void RemotePlayer::startApplyingRemoteMove(const std::string& history) {
    uint64_t ticket;
    {
        std::lock_guard lock(orderMutex_);
        ticket = nextTicket_++;
    }
    const auto me = self();
    platform::startThread(
        [me, history, ticket] {
            {
                std::unique_lock lock(me->orderMutex_);
                me->orderChanged_.wait(lock, [&] { return me->servingTicket_ == ticket; });
            }
            me->remoteMoveReceived(history);
            {
                std::lock_guard lock(me->orderMutex_);
                ++me->servingTicket_;
            }
            me->orderChanged_.notify_all();
        },
        "remote-apply");
}

void RemotePlayer::remoteMoveReceived(const std::string& history) { remoteMoveReceivedInternal(history); }

void RemotePlayer::remoteMoveReceivedInternal(const std::string& received) {
    const auto j = judge();
    if (!j) return;
    const auto own = j->History();
    const size_t n = own ? own->ToString().size() : 0;
    if (received.size() < n) {
        // The other device has taken a move back.
        postToDelegate([](RemoteGameDelegate& d) { d.makeForcedUndo(); });
        return;
    }
    const size_t start = n > 0 ? n + 1 : 0;
    if (start >= received.size()) return;
    const auto moves = splitAtSpaces(received.substr(start));
    if (moves.size() > 1) isRoutedMoveInProgress_ = true;
    const auto chess = std::dynamic_pointer_cast<ChessGameJudge>(j);
    bool first = true;
    for (const std::string& m : moves) {
        if (m.size() != 8) {
            Log("Move str len != 8");
            continue;
        }
        if (!first) platform::Clock::current()->sleep(kStepPause);
        first = false;
        const BoardPosition from = TurnedSquare(m[2], m[3]);
        const BoardPosition to = TurnedSquare(m[5], m[6]);
        if (from == NoPosition || to == NoPosition) {
            Log("Judge perform move failed");
            continue;
        }
        const char tag = m[4];
        if (const int figure = figureForLetter(tag); figure != 0 && chess) chess->setUpgradeFigureType(figure);
        bool done;
        if (tag == '=') {
            j->DeclareWithdraw();
            postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteDraw(); });
            continue;
        }
        if (tag == '.') {
            j->DeclareSurrender();
            postToDelegate([](RemoteGameDelegate& d) { d.presentRemoteSurrender(); });
            continue;
        }
        done = tag == '-' ? j->SkipMove(j->TurnCheckerType()) : j->PerformMoveFrom(from, to);
        if (!done && j->CanSkipMove(j->TurnCheckerType())) {
            Log("Skipping move");
            j->SkipMove(j->TurnCheckerType());
            done = j->PerformMoveFrom(from, to);
        }
        if (!done) Log("Judge perform move failed");
    }
    isRoutedMoveInProgress_ = false;
}
