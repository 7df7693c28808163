/*
 * Runs a game between two players on one board. It holds the status, turn, legal moves, history
 * and three clocks under a recursive mutex, and the rules object generates and applies the moves.
 * Each change is made under the lock and raises changes_. Delegate callbacks and turn notices come
 * afterwards without the lock, so they may call back into the judge. After a callback,
 * unchangedSince compares the saved change number to tell whether the callback moved the game on,
 * in which case that later change sends the notices. While a callback runs, report records the
 * reporting judge in a thread-local variable, which reporting() exposes.
 */
#include "core/CheckersGameJudge.h"

#include <utility>

#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudgeDelegate.h"
#include "core/CheckersPlayer.h"
#include "platform/foundation/Clock.h"

namespace {
double clockNow() { return platform::Clock::current()->now(); }
// Only a white win, a black win or a draw ends the game in CheckGameStatus; any other value keeps
// it going.
bool isResult(int result) { return result == ResultWhiteWon || result == ResultBlackWon || result == ResultDraw; }

// There is one slot per thread; ReportScope restores the previous value, so nested callbacks
// unwind to the judge that was reporting before.
thread_local CheckersGameJudge* reportingJudge = nullptr;

// Names the judge whose callback runs on this thread for as long as the callback runs.
class ReportScope {
public:
    explicit ReportScope(CheckersGameJudge* judge) : previous_(std::exchange(reportingJudge, judge)) {}
    ~ReportScope() { reportingJudge = previous_; }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    CheckersGameJudge* previous_;
};

// Makes one callback when the slot is set, naming the judge for its duration.
template <class Call>
void report(CheckersGameJudge* judge, CheckersGameJudgeDelegate* delegate, Call&& call) {
    // A null delegate slot skips both the call and the scope.
    if (!delegate) return;
    ReportScope scope(judge);
    call(*delegate);
}
}  // namespace

std::shared_ptr<CheckersGameJudge> CheckersGameJudge::reporting() {
    // Outside a callback, or when the judge is no longer owned by a shared_ptr, this gives none.
    return reportingJudge ? reportingJudge->weak_from_this().lock() : nullptr;
}

using Lock = std::lock_guard<std::recursive_mutex>;

CheckersGameJudge::CheckersGameJudge(std::shared_ptr<CheckersBoardData> board, std::shared_ptr<CheckersGameRules> rules,
                                     std::shared_ptr<CheckersPlayer> firstPlayer,
                                     std::shared_ptr<CheckersPlayer> secondPlayer)
    : data_(std::move(board)),
      FirstPlayer_(std::move(firstPlayer)),
      SecondPlayer_(std::move(secondPlayer)),
      Rules_(std::move(rules)) {}

CheckersGameJudge::CheckersGameJudge(std::shared_ptr<CheckersBoardData> board,
                                     std::shared_ptr<CheckersPlayer> firstPlayer,
                                     std::shared_ptr<CheckersPlayer> secondPlayer)
    : CheckersGameJudge(std::move(board), nullptr, std::move(firstPlayer), std::move(secondPlayer)) {}

CheckersGameJudge::~CheckersGameJudge() = default;

std::shared_ptr<CheckersGameJudge> CheckersGameJudge::create(std::shared_ptr<CheckersBoardData> board,
                                                             std::shared_ptr<CheckersGameRules> rules,
                                                             std::shared_ptr<CheckersPlayer> firstPlayer,
                                                             std::shared_ptr<CheckersPlayer> secondPlayer) {
    // attachPlayers must run after make_shared because it passes weak_from_this().lock() to the
    // players.
    auto judge = std::make_shared<CheckersGameJudge>(std::move(board), std::move(rules), std::move(firstPlayer),
                                                     std::move(secondPlayer));
    judge->attachPlayers();
    return judge;
}

void CheckersGameJudge::attachPlayers() {
    Lock lock(mutex_);
    const auto self = weak_from_this().lock();
    // Null player slots are skipped; both players get the same board and this judge.
    for (const auto& player : {FirstPlayer_, SecondPlayer_}) {
        if (!player) continue;
        player->setData(data_);
        player->setJudge(self);
    }
}

// --- Clocks (called with the lock held) ---

double CheckersGameJudge::readingLocked(const Clock& clock) const {
    return clock.reading(clockNow(), Status_ == StatusPlaying);
}

void CheckersGameJudge::bankAllClocks() {
    const double now = clockNow();
    // All three clocks are banked against a single reading of now, so they agree on the same
    // instant.
    for (Clock* clock : {&gameClock_, &firstClock_, &secondClock_}) clock->bank(now, Status_ == StatusPlaying);
}

void CheckersGameJudge::startPlayerClocks(double now) {
    const auto onTurn = [&](const std::shared_ptr<CheckersPlayer>& player) {
        // A player is on turn when its side equals TurnCheckerType_; a null player never is.
        return player && TurnCheckerType_ == player->MyCheckerType();
    };
    firstClock_.startIf(onTurn(FirstPlayer_), now);
    secondClock_.startIf(onTurn(SecondPlayer_), now);
}

void CheckersGameJudge::restartClocks() {
    const double now = clockNow();
    // The game clock restarts from now in every case, while the player clocks follow the turn.
    gameClock_.started = now;
    startPlayerClocks(now);
}

std::shared_ptr<CheckersPlayer> CheckersGameJudge::opponentLocked() const {
    // When CurrentPlayer_ matches neither slot, there is no opponent.
    if (CurrentPlayer_ == FirstPlayer_) return SecondPlayer_;
    if (CurrentPlayer_ == SecondPlayer_) return FirstPlayer_;
    return nullptr;
}

CheckersGameJudge::OptionalMoves CheckersGameJudge::movesForTurnLocked() {
    // Without rules there are no legal moves (nullopt), the same value MakeSingleMove returns when
    // a turn ends.
    return Rules_ ? Rules_->GetPossibleMovesForCheckerType(TurnCheckerType_) : std::nullopt;
}

std::shared_ptr<CheckerMove> CheckersGameJudge::makeSpecialMove(int type) const {
    const BoardPosition corner = MakeBoardPosition(0, 0);
    // Special records use (0, 0) for both squares, so they take the side of whatever piece stands
    // there; endLocked overrides it when a side is given.
    return std::make_shared<CheckerMove>(data_, corner, corner, type);
}

// --- Beginning ---

void CheckersGameJudge::BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer,
                                                             double initialDuration, double initialDuration1,
                                                             double initialDuration2) {
    // The board and the current player are copied out under the lock, so the start callback and
    // the first turn notice run without it.
    std::shared_ptr<CheckersBoardData> board;
    std::shared_ptr<CheckersPlayer> current;
    {
        Lock lock(mutex_);
        // The second player always gets the side opposite to the first player's.
        const int secondType = CheckerTypeExtension::GetOpponentType(firstPlayerType);
        if (FirstPlayer_) FirstPlayer_->setMyCheckerType(firstPlayerType);
        if (SecondPlayer_) SecondPlayer_->setMyCheckerType(secondType);
        CurrentPlayer_ = beginByFirstPlayer ? FirstPlayer_ : SecondPlayer_;
        TurnCheckerType_ = beginByFirstPlayer ? firstPlayerType : secondType;
        // The initial durations become the banked times; the game clock starts at once and only
        // the starting player's clock runs.
        gameClock_.banked = initialDuration;
        firstClock_.banked = initialDuration1;
        secondClock_.banked = initialDuration2;
        const double now = clockNow();
        gameClock_.started = now;
        firstClock_.startIf(beginByFirstPlayer, now);
        secondClock_.startIf(!beginByFirstPlayer, now);
        Status_ = StatusPlaying;
        // A new history replaces any earlier one, on the board as well, so no records of a
        // previous game carry over.
        History_ = std::make_shared<CheckersGameHistory>();
        if (data_) data_->setHistory(History_);
        // Legal moves are computed only after the turn side is set, so they belong to the side to
        // move.
        PossibleMoves_ = movesForTurnLocked();
        board = data_;
        current = CurrentPlayer_;
        ++changes_;
    }
    report(this, OnGameStart(), [&](CheckersGameJudgeDelegate& d) { d.BoardGameStartDelegate(board); });
    // The player to move is told only after the start callback returns, and no change check is
    // made here.
    if (current) current->NotifyAboutYourTurn();
}

void CheckersGameJudge::BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer,
                                                             double initialDuration) {
    // Both player clocks start with nothing banked.
    BeginGameWithFirstPlayerCheckerType(firstPlayerType, beginByFirstPlayer, initialDuration, 0, 0);
}

// --- Steps ---

bool CheckersGameJudge::PerformMoveFrom(BoardPosition from, BoardPosition to) {
    return performStep([&](CheckersGameRules& rules, const OptionalMoves& legal) {
        return rules.FindMoveByPositions(legal, from, to);
    });
}

bool CheckersGameJudge::PerformMove(const std::shared_ptr<CheckerMove>& move) {
    const BoardPosition corner = MakeBoardPosition(0, 0);
    return performStep([&](CheckersGameRules& rules, const OptionalMoves& legal) {
        // A null move is looked up as the (0, 0) to (0, 0) special move among the legal moves.
        return move ? rules.FindMove(legal, *move) : rules.FindMoveByPositions(legal, corner, corner);
    });
}

bool CheckersGameJudge::performStep(const StepLookup& find) {
    std::shared_ptr<CheckerMove> step;
    std::shared_ptr<CheckersGameHistory> history;
    std::shared_ptr<CheckersPlayer> mover, toMove;
    bool turnOver = false;
    uint64_t change = 0;
    {
        Lock lock(mutex_);
        // Nothing happens while the game is not playing, without rules, or before a game has begun
        // (no history).
        if (Status_ != StatusPlaying || !Rules_ || !History_) return false;
        // From here on the judge works with the rules' own record, never the caller's.
        step = find(*Rules_, PossibleMoves_);
        // A step that is not among the legal moves is refused and nothing changes.
        if (!step) return false;
        // A returned value means the same side must keep moving (a capture chain) with those
        // moves; nullopt means the turn is over.
        OptionalMoves next = Rules_->MakeSingleMove(step);
        turnOver = !next.has_value();
        PossibleMoves_ = std::move(next);
        History_->AddMove(step);
        history = History_;
        if (turnOver) {
            ChangeTurn();
            PossibleMoves_ = movesForTurnLocked();
            // After ChangeTurn, the opponent of the new current player is the side that just
            // moved, so mover is read after the change.
            mover = opponentLocked();
        } else {
            mover = CurrentPlayer_;
        }
        toMove = CurrentPlayer_;
        change = ++changes_;
    }
    report(this, OnMovePerformed(),
           [&](CheckersGameJudgeDelegate& d) { d.MovePerformedDelegate(step, history, mover); });
    // The player to move is the one taken with the move, never read again: a step made from inside
    // the callback (the other side answering while this one is shown) or an undo has moved the game
    // on, and that later change tells whoever it concerns. Reading the current player here would
    // wake the same player twice for one position.
    if (!unchangedSince(change)) return true;
    if (!turnOver) {
        // The same side goes on; no result is asked for in the middle of a turn.
        if (toMove) toMove->NotifyAboutYourTurn();
        return true;
    }
    // At the end of a turn the result is checked first. The next player is woken only if the game
    // is not over and nothing changed during that check, whose end callback may itself act on the
    // game.
    if (CheckGameStatus() != StatusOver && unchangedSince(change) && toMove) toMove->NotifyAboutYourTurn();
    return true;
}

bool CheckersGameJudge::unchangedSince(uint64_t change) const {
    // Taking the lock makes the comparison see changes made on other threads.
    Lock lock(mutex_);
    return changes_ == change;
}

void CheckersGameJudge::ChangeTurn() {
    // ChangeTurn takes the lock itself; because the mutex is recursive, callers that already hold
    // it may call it.
    Lock lock(mutex_);
    TurnCheckerType_ = CheckerTypeExtension::GetOpponentType(TurnCheckerType_);
    // When CurrentPlayer_ is neither slot, it becomes the first player.
    CurrentPlayer_ = CurrentPlayer_ == FirstPlayer_ ? SecondPlayer_ : FirstPlayer_;
    // The whole game's clock keeps running; the player clocks change hands.
    const double now = clockNow();
    firstClock_.bank(now, Status_ == StatusPlaying);
    secondClock_.bank(now, Status_ == StatusPlaying);
    startPlayerClocks(now);
}

bool CheckersGameJudge::CanSkipMove(int side) {
    (void)side;
    // This version refuses every side, so SkipMove returns false before touching anything.
    return false;
}

bool CheckersGameJudge::SkipMove(int side) {
    if (!CanSkipMove(side)) return false;
    std::shared_ptr<CheckersPlayer> next;
    uint64_t change = 0;
    {
        Lock lock(mutex_);
        if (!History_) return false;
        // The skip record is added before the turn changes hands.
        History_->AddMove(makeSpecialMove(MoveTypeSkip));
        ChangeTurn();
        PossibleMoves_ = movesForTurnLocked();
        next = CurrentPlayer_;
        change = ++changes_;
    }
    report(this, OnMoveSkipped(), [&](CheckersGameJudgeDelegate& d) { d.MoveSkippedDelegate(); });
    if (!unchangedSince(change)) return true;
    if (CheckGameStatus() != StatusOver && unchangedSince(change) && next) next->NotifyAboutYourTurn();
    return true;
}

std::shared_ptr<CheckersPlayer> CheckersGameJudge::OpponentOfCurrentPlayer() const {
    Lock lock(mutex_);
    return opponentLocked();
}

int CheckersGameJudge::CheckGameStatus() {
    int result;
    {
        Lock lock(mutex_);
        // Without rules nothing is checked and the status is returned as it is; otherwise Result_
        // is overwritten on every check, even when there is no result.
        if (!Rules_) return Status_;
        Result_ = Rules_->CheckGameResultWithPossibleMoves(PossibleMoves_, TurnCheckerType_, History_);
        result = Result_;
    }
    if (isResult(result)) {
        // The delegate still sees the game being played; the clocks stop right after it.
        report(this, OnGameEnd(), [&](CheckersGameJudgeDelegate& d) { d.BoardGameEndDelegate(result); });
        Lock lock(mutex_);
        bankAllClocks();
        Status_ = StatusOver;
    }
    // The status is read afresh under the lock, so it reflects anything the end callback did.
    Lock lock(mutex_);
    return Status_;
}

bool CheckersGameJudge::CheckSuggestWithdraw() {
    Lock lock(mutex_);
    // Without rules no draw is suggested.
    return Rules_ && Rules_->CheckSuggestWithdrawWithPossibleMoves(PossibleMoves_, TurnCheckerType_, History_);
}

void CheckersGameJudge::endLocked(std::optional<int> result, int recordType, std::optional<int> recordSide) {
    // A game ends only once; a game that is not playing keeps its status, result, clocks and
    // history.
    if (Status_ != StatusPlaying) return;
    // With no result given (EndGame), the last result stored by CheckGameStatus stays.
    if (result) Result_ = *result;
    bankAllClocks();
    Status_ = StatusOver;
    ++changes_;
    // A recordType of 0 adds no record, but the change count has already risen.
    if (recordType == 0 || !History_) return;
    auto record = makeSpecialMove(recordType);
    // Without a side, the record keeps the side taken from the piece on (0, 0).
    if (recordSide) record->setCheckerType(*recordSide);
    History_->AddMove(record);
}

void CheckersGameJudge::DeclareWithdraw() {
    Lock lock(mutex_);
    endLocked(ResultDraw, MoveTypeDraw);
}

void CheckersGameJudge::DeclareSurrender() {
    Lock lock(mutex_);
    // The side to move gives up; a side that is neither leaves the result as it is.
    std::optional<int> result;
    if (TurnCheckerType_ == CheckerTypeBlack) result = ResultWhiteWon;
    else if (TurnCheckerType_ == CheckerTypeWhite) result = ResultBlackWon;
    endLocked(result, MoveTypeSurrender);
}

void CheckersGameJudge::DeclareSurrender(int side) {
    // Any side other than white or black is ignored, and the game does not end.
    if (side != CheckerTypeWhite && side != CheckerTypeBlack) return;
    Lock lock(mutex_);
    // The named side loses: black surrendering gives a white win, and the record carries black's
    // side.
    endLocked(side == CheckerTypeBlack ? ResultWhiteWon : ResultBlackWon, MoveTypeSurrender, side);
}

void CheckersGameJudge::EndGame() {
    Lock lock(mutex_);
    // Ends the game with no record and keeps whatever Result_ already holds.
    endLocked(std::nullopt);
}

// --- Undo ---

void CheckersGameJudge::markSequenceCorrupted() {
    // Both players are flagged on every undo, even when only one side's records are taken back.
    for (const auto& player : {FirstPlayer_, SecondPlayer_}) {
        if (player) player->setIsSequanceCorrupted(true);
    }
}

std::shared_ptr<CheckerRoutedMove> CheckersGameJudge::takeBackLastRouteLocked() {
    // The rules receive the run while it is still in the history, and it is removed afterwards;
    // without rules only the history shrinks.
    auto route = History_->GetLastRoutedMove();
    if (!route) return nullptr;
    if (Rules_) Rules_->UndoRoutedMove(route);
    History_->RemoveLastRoutedMove();
    return route;
}

void CheckersGameJudge::reopenIfOverLocked() {
    if (Status_ != StatusOver) return;
    Status_ = StatusPlaying;
    // A reopened game has no result yet; a kept one would be saved beside "playing".
    Result_ = ResultNone;
    // The clocks restart from now, so the time between the end and the undo is not counted.
    restartClocks();
}

void CheckersGameJudge::reportUndone(const std::shared_ptr<CheckerRoutedMove>& route,
                                     const std::shared_ptr<CheckersGameHistory>& history,
                                     const std::shared_ptr<CheckersPlayer>& player) {
    if (!route) return;
    const auto& moves = route->list();
    // Records are reported newest first, the reverse of play order, each with the same history and
    // player.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        report(this, OnMoveUndone(),
               [&](CheckersGameJudgeDelegate& d) { d.MoveUndoneDelegate(*it, history, player); });
    }
}

namespace {
int routeSide(const std::shared_ptr<CheckerRoutedMove>& route) {
    // A missing or empty route counts as white's; the turn side then decides whether ChangeTurn
    // runs.
    return route && !route->list().empty() && route->list().front() ? route->list().front()->CheckerType()
                                                                         : CheckerTypeWhite;
}
}  // namespace

void CheckersGameJudge::UndoLastRoutedMove() {
    std::shared_ptr<CheckerRoutedMove> route;
    std::shared_ptr<CheckersGameHistory> history;
    std::shared_ptr<CheckersPlayer> player;
    {
        Lock lock(mutex_);
        // With no records nothing happens, not even the corrupted flag.
        if (!History_ || History_->Count() == 0) return;
        markSequenceCorrupted();
        // The change count rises before anything is undone, so a step whose callback triggered
        // this undo sees the game as changed and sends no turn notice.
        ++changes_;
        route = takeBackLastRouteLocked();
        // The turn goes back to the side whose records were undone.
        if (routeSide(route) != TurnCheckerType_) ChangeTurn();
        reopenIfOverLocked();
        PossibleMoves_ = movesForTurnLocked();
        history = History_;
        // Each undo callback gets the opponent of the side that now moves.
        player = opponentLocked();
    }
    reportUndone(route, history, player);
    report(this, OnMoveUndone(), [&](CheckersGameJudgeDelegate& d) { d.MoveUndoEnded(); });
}

void CheckersGameJudge::UndoTwoLastRoutedMoves() {
    std::shared_ptr<CheckerRoutedMove> newer, older;
    std::shared_ptr<CheckersGameHistory> history;
    std::shared_ptr<CheckersPlayer> opponent, current;
    {
        Lock lock(mutex_);
        // With fewer than two records everything is left untouched.
        if (!History_ || History_->Count() < 2) return;
        markSequenceCorrupted();
        ++changes_;
        newer = takeBackLastRouteLocked();
        // older is none when the first take-back emptied the history.
        older = takeBackLastRouteLocked();
        // The side of the oldest undone record moves next. Usually that is already the side to
        // move; not when one route held both turns' records or no older route was left.
        const int side = routeSide(older ? older : newer);
        if (side != TurnCheckerType_) ChangeTurn();
        reopenIfOverLocked();
        PossibleMoves_ = movesForTurnLocked();
        history = History_;
        opponent = opponentLocked();
        current = CurrentPlayer_;
    }
    // The newer route is reported with the opponent, and the older route with the player to move.
    reportUndone(newer, history, opponent);
    reportUndone(older, history, current);
    report(this, OnMoveUndone(), [&](CheckersGameJudgeDelegate& d) { d.MoveUndoEnded(); });
}

// --- Pause and resume ---

void CheckersGameJudge::pauseGame() {
    Lock lock(mutex_);
    // Pausing a game that is not being played does nothing.
    if (Status_ != StatusPlaying) return;
    bankAllClocks();
    // Clearing started stops every clock until resumeGame or restartClocks sets it again.
    for (Clock* clock : {&gameClock_, &firstClock_, &secondClock_}) clock->started.reset();
}

void CheckersGameJudge::resumeGame() {
    Lock lock(mutex_);
    if (Status_ != StatusPlaying) return;
    restartClocks();
}

double CheckersGameJudge::Duration() const {
    Lock lock(mutex_);
    return readingLocked(gameClock_);
}

double CheckersGameJudge::Duration1() const {
    Lock lock(mutex_);
    return readingLocked(firstClock_);
}

double CheckersGameJudge::Duration2() const {
    Lock lock(mutex_);
    return readingLocked(secondClock_);
}

int CheckersGameJudge::GetPredictedGameResult() {
    Lock lock(mutex_);
    // Without rules the prediction is ResultNone.
    return Rules_ ? Rules_->GetPredictedGameResult() : ResultNone;
}

JudgeSnapshot CheckersGameJudge::Snapshot() const {
    Lock lock(mutex_);
    JudgeSnapshot snapshot;
    // All fields are read under one lock, so the snapshot shows a single state of the game.
    snapshot.History = History_ ? History_->ToString() : std::string();
    snapshot.Status = Status_;
    snapshot.Result = Result_;
    snapshot.TurnCheckerType = TurnCheckerType_;
    snapshot.Duration = readingLocked(gameClock_);
    snapshot.Duration1 = readingLocked(firstClock_);
    snapshot.Duration2 = readingLocked(secondClock_);
    return snapshot;
}

// --- Fields ---

#define JUDGE_FIELD(Type, Reader, Writer, member) \
    Type CheckersGameJudge::Reader() const {      \
        Lock lock(mutex_);                        \
        return member;                            \
    }                                             \
    void CheckersGameJudge::Writer(Type value) {  \
        Lock lock(mutex_);                        \
        member = std::move(value);                \
    }

// Each generated accessor takes the judge's lock; the start-time and initial-duration accessors
// read and write the clocks' started and banked parts directly.
JUDGE_FIELD(int, Status, setStatus, Status_)
JUDGE_FIELD(int, Result, setResult, Result_)
JUDGE_FIELD(std::shared_ptr<CheckersBoardData>, data, setData, data_)
JUDGE_FIELD(std::shared_ptr<CheckersPlayer>, FirstPlayer, setFirstPlayer, FirstPlayer_)
JUDGE_FIELD(std::shared_ptr<CheckersPlayer>, SecondPlayer, setSecondPlayer, SecondPlayer_)
JUDGE_FIELD(std::shared_ptr<CheckersGameRules>, Rules, setRules, Rules_)
JUDGE_FIELD(std::shared_ptr<CheckersPlayer>, CurrentPlayer, setCurrentPlayer, CurrentPlayer_)
JUDGE_FIELD(std::optional<double>, startTime, setStartTime, gameClock_.started)
JUDGE_FIELD(std::optional<double>, startTime1, setStartTime1, firstClock_.started)
JUDGE_FIELD(std::optional<double>, startTime2, setStartTime2, secondClock_.started)
JUDGE_FIELD(int, TurnCheckerType, setTurnCheckerType, TurnCheckerType_)
JUDGE_FIELD(std::shared_ptr<CheckersGameHistory>, History, setHistory, History_)
JUDGE_FIELD(CheckersGameJudge::OptionalMoves, PossibleMoves, setPossibleMoves, PossibleMoves_)
JUDGE_FIELD(double, initialDuration, setInitialDuration, gameClock_.banked)
JUDGE_FIELD(double, initialDuration1, setInitialDuration1, firstClock_.banked)
JUDGE_FIELD(double, initialDuration2, setInitialDuration2, secondClock_.banked)

#undef JUDGE_FIELD

void CheckersGameJudge::setAllDelegates(CheckersGameJudgeDelegate* d) {
    // The same delegate fills all five callback slots.
    setOnGameStart(d);
    setOnMovePerformed(d);
    setOnMoveUndone(d);
    setOnMoveSkipped(d);
    setOnGameEnd(d);
}
