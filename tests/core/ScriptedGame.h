/*
 * Gives judge tests a small game they can steer. TestBoard lists its cells in table order, so
 * ScriptedRules finds steps in a fixed order and FirstStepBrain always plays the same first step.
 * ScriptedRules exposes public fields that tests set to choose the result, a draw when a side is
 * stuck, and squares that continue or stall a turn. It also records each step it undoes.
 * RecordingDelegate and LoggingPlayer write into one EventLog that they hold by reference, so the
 * log must outlive them. Tests then read the log once with take to check the order of events.
 */
#pragma once
// A tiny scripted game for judge tests: pieces step one row in their direction of travel onto an
// empty square; the result and capture-chain continuations are set by the test.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckersBoardData.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersGameJudgeDelegate.h"
#include "core/CheckersGameRules.h"
#include "core/CheckersPlayer.h"
#include "core/CheckersPlayerBrain.h"
#include "platform/foundation/Clock.h"

// Side 0 travels up (-1), side 1 down (+1); the cell list is not shuffled.
class TestBoard : public CheckersBoardData {
public:
    // InitializeData runs once the object is fully built, so any virtual it calls reaches
    // TestBoard's overrides.
    static std::shared_ptr<TestBoard> create() {
        auto board = std::make_shared<TestBoard>();
        board->InitializeData();
        return board;
    }
    // The base board's cell order depends on the clock's second (see board_test). Here the list
    // follows Table, row 0 first, so step order is the same on every run.
    void InitializeCellList() override {
        CellList().clear();
        for (const auto& cell : Table()) CellList().push_back(cell);
    }
    // Side 0 moves toward row 0 and side 1 toward row 7. The base board gives orientation 0.
    int GetCheckerOrientation(int side) const override { return side == 1 ? 1 : -1; }

    // setChecker replaces whatever already stands on the square. The piece gets the direction of
    // travel of its side.
    std::shared_ptr<Checker> put(int x, int y, int side) {
        auto piece = std::make_shared<Checker>(side, GetCheckerOrientation(side));
        GetCellAtX(x, y)->setChecker(piece);
        return piece;
    }
    // One character per square, row 0 first: '.', '0' or '1'.
    std::string picture() const {
        std::string text;
        // Example: a side-1 piece at x=2 on row 0 of an otherwise empty board makes the text start
        // "..1.....".
        for (const auto& cell : Table()) text += cell->Checker() ? char('0' + cell->Checker()->CheckerType()) : '.';
        return text;
    }
};

class ScriptedRules : public CheckersGameRules {
public:
    using CheckersGameRules::GetPossibleMovesForCheckerType;
    using CheckersGameRules::MakeSingleMove;

    explicit ScriptedRules(std::shared_ptr<CheckersBoardData> board) : CheckersGameRules(std::move(board)) {}

    // The cell and orientation arguments are ignored. Every piece of `side` gets at most one step,
    // one row ahead, and only if that square is on the board and empty. A side-0 piece on row 0
    // would need y=-1; CellAt gives no cell for it, so the piece has no step. No step ever
    // captures.
    OptionalMoves GetPossibleMovesForCheckerType(int side, const std::shared_ptr<CheckersBoardCell>&,
                                                 CheckerMoveOrientation) override {
        MoveList moves;
        for (const auto& cell : data()->CellList()) {
            const auto& piece = cell->Checker();
            if (!piece || piece->CheckerType() != side) continue;
            const BoardPosition from = cell->Position();
            const BoardPosition to = MakeBoardPosition(from.HorPos, from.VerPos + piece->CheckerOrientation());
            const auto* target = data()->CellAt(to);
            if (target && !target->Checker()) moves.push_back(std::make_shared<CheckerMove>(data(), from, to, MoveTypeMove));
        }
        return moves;
    }

    // Each call is counted. With drawWhenStuck set, a missing or empty list gives a draw;
    // otherwise the scripted `result` is returned.
    int CheckGameResultWithPossibleMoves(const OptionalMoves& moves, int, const std::shared_ptr<CheckersGameHistory>&) override {
        ++resultQueries;
        if (drawWhenStuck && (!moves || moves->empty())) return ResultDraw;
        return result;
    }

    // A step landing on a square of `chainSquares` lets the same piece go on with its next step; one
    // landing on a square of `stuckSquares` lets the same side go on with no legal step.
    OptionalMoves MakeSingleMove(const std::shared_ptr<CheckerMove>& move) override {
        auto* from = data()->CellAt(move->FromPos());
        auto* to = data()->CellAt(move->ToPos());
        to->setChecker(from->Checker());
        from->RemoveChecker();
        const std::string landing = BoardPositionToString(move->ToPos());
        if (stuckSquares.count(landing)) return MoveList{};
        if (chainSquares.count(landing)) {
            MoveList next;
            const BoardPosition ahead = MakeBoardPosition(move->ToPos().HorPos,
                                                          move->ToPos().VerPos + to->Checker()->CheckerOrientation());
            if (data()->CellAt(ahead) && !data()->CellAt(ahead)->Checker())
                next.push_back(std::make_shared<CheckerMove>(data(), move->ToPos(), ahead, MoveTypeMove));
            return next;
        }
        return std::nullopt;
    }

    // Only plain steps are reversed, so surrender and other special records leave the board alone.
    // The text of each reversed step is kept in undo order.
    void UndoMove(const std::shared_ptr<CheckerMove>& move) override {
        if (move->Type() != MoveTypeMove) return;
        auto* from = data()->CellAt(move->FromPos());
        auto* to = data()->CellAt(move->ToPos());
        from->setChecker(to->Checker());
        to->RemoveChecker();
        undone.push_back(move->ToString());
    }

    int result = ResultNone;
    bool drawWhenStuck = false;
    // Counts calls to CheckGameResultWithPossibleMoves, so a test can see how often the judge
    // asked for the result.
    int resultQueries = 0;
    // Squares are written as BoardPositionToString gives them, for example "e2" for (4,6).
    std::set<std::string> chainSquares;
    std::set<std::string> stuckSquares;
    std::vector<std::string> undone;
};

// One log shared by the delegate and the players, so tests can check the order of events.
struct EventLog {
    // The lock keeps each entry whole when the delegate and the players write from different
    // threads.
    void add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    // The events are swapped out for an empty list, so each call returns only what came in since
    // the last call.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

class RecordingDelegate : public CheckersGameJudgeDelegate {
public:
    // The judge is optional and only read for its status in end events. It can be attached later
    // with setJudge; until then the status prints as "?".
    RecordingDelegate(EventLog& log, const CheckersGameJudge* judge = nullptr) : log_(log), judge_(judge) {}
    void setJudge(const CheckersGameJudge* judge) { judge_ = judge; }

    void BoardGameStartDelegate(const std::shared_ptr<CheckersBoardData>&) override { log_.add("start"); }
    void MovePerformedDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>&,
                               const std::shared_ptr<CheckersPlayer>& player) override {
        log_.add("performed " + move->ToString() + " by " + side(player));
    }
    void MoveUndoneDelegate(const std::shared_ptr<CheckerMove>& move, const std::shared_ptr<CheckersGameHistory>&,
                            const std::shared_ptr<CheckersPlayer>&) override {
        log_.add("undone " + move->ToString());
    }
    void MoveUndoEnded() override { log_.add("undo ended"); }
    void MoveSkippedDelegate() override { log_.add("skipped"); }
    // The status is read at the moment the end is reported, so the entry shows whether the judge
    // had already set it.
    void BoardGameEndDelegate(int result) override {
        log_.add("end " + std::to_string(result) + " status " + (judge_ ? std::to_string(judge_->Status()) : "?"));
    }

private:
    static std::string side(const std::shared_ptr<CheckersPlayer>& player) {
        return player ? std::to_string(player->MyCheckerType()) : "none";
    }
    EventLog& log_;
    const CheckersGameJudge* judge_;
};

class LoggingPlayer : public CheckersPlayer {
public:
    explicit LoggingPlayer(EventLog& log) : log_(log) {}
    // The base runs first, so the "turn" entry is logged after whatever the base handles.
    void NotifyAboutYourTurn() override {
        CheckersPlayer::NotifyAboutYourTurn();
        log_.add("turn " + std::to_string(MyCheckerType()));
    }

private:
    EventLog& log_;
};

// Performs the first legal step, like a real brain: note the start, think, wait, hand it over.
class FirstStepBrain : public CheckersPlayerBrain {
public:
    // The start time comes from the platform clock, which a test can replace with its virtual
    // clock. Without a player or judge nothing happens. The step is performed by its squares after
    // AutoSleep, and `performed` stays false when there was no step or the judge refused it.
    void MakeMove() override {
        setBeginMoveTime(platform::Clock::current()->now());
        auto player = Player();
        auto judge = player ? player->judge() : nullptr;
        if (!judge) return;
        auto moves = judge->PossibleMoves();
        AutoSleep();
        if (moves && !moves->empty()) performed = judge->PerformMoveFrom(moves->front()->FromPos(), moves->front()->ToPos());
    }
    // Atomic, because the brain may set it on another thread while the test reads it.
    std::atomic<bool> performed{false};
};
