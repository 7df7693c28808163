#pragma once
// The referee of one game: it keeps the board, the two players, the rules, the history, the legal
// steps of the side to move and three clocks; it performs the steps players name by their squares,
// passes the turn, asks the rules for the result, records special moves, undoes turns and reports
// every event through five separately set, non-owning delegate slots.
//
// Threads: the main thread, a computer-move thread and an undo thread may all call the judge. Its
// state is guarded by one mutex, which is never held while a delegate or a player is called. The
// board's squares are part of that state: outside a judge operation they are read through
// withBoard(). The game screen saves from Snapshot(). Make judges with create() (or a subclass's
// create()).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>

#include "core/BoardTypes.h"
#include "core/CheckersGameRules.h"

class CheckersBoardData;
class CheckersGameHistory;
class CheckersGameJudgeDelegate;
class CheckersPlayer;
class CheckerMove;

// What saving a game needs, read in one step.
struct JudgeSnapshot {
    std::string History;  // the history string
    int Status = StatusNotStarted;
    int Result = ResultNone;
    int TurnCheckerType = 0;
    double Duration = 0;   // whole game, seconds
    double Duration1 = 0;  // first player
    double Duration2 = 0;  // second player
};

class CheckersGameJudge : public std::enable_shared_from_this<CheckersGameJudge> {
public:
    using MoveList = CheckersGameRules::MoveList;
    using OptionalMoves = CheckersGameRules::OptionalMoves;

    // The constructors do not attach the players (that needs this judge as a shared_ptr): use
    // create(), or call attachPlayers() from a subclass's create().
    CheckersGameJudge(std::shared_ptr<CheckersBoardData> board, std::shared_ptr<CheckersGameRules> rules,
                      std::shared_ptr<CheckersPlayer> firstPlayer, std::shared_ptr<CheckersPlayer> secondPlayer);
    // No rules object; a subclass sets Rules.
    CheckersGameJudge(std::shared_ptr<CheckersBoardData> board, std::shared_ptr<CheckersPlayer> firstPlayer,
                      std::shared_ptr<CheckersPlayer> secondPlayer);
    virtual ~CheckersGameJudge();
    CheckersGameJudge(const CheckersGameJudge&) = delete;
    CheckersGameJudge& operator=(const CheckersGameJudge&) = delete;

    static std::shared_ptr<CheckersGameJudge> create(std::shared_ptr<CheckersBoardData> board,
                                                     std::shared_ptr<CheckersGameRules> rules,
                                                     std::shared_ptr<CheckersPlayer> firstPlayer,
                                                     std::shared_ptr<CheckersPlayer> secondPlayer);
    // Gives each player the board and this judge (held weakly by the player).
    void attachPlayers();

    // Begins the game: sides, who moves first, the banked clocks (seconds), a new history, the
    // legal steps, the start callback, then the first player to move is told.
    virtual void BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer,
                                                     double initialDuration, double initialDuration1,
                                                     double initialDuration2);
    // The same with the player clocks at 0. (A subclass overriding the five-argument form adds
    // `using CheckersGameJudge::BeginGameWithFirstPlayerCheckerType;`.)
    void BeginGameWithFirstPlayerCheckerType(int firstPlayerType, bool beginByFirstPlayer, double initialDuration);

    // Performs the legal step joining the two squares; false (nothing changed) when the game is not
    // being played or no such step exists. The step is looked up once and performed in the same
    // locked section, so this does not pass through PerformMove.
    virtual bool PerformMoveFrom(BoardPosition from, BoardPosition to);
    // Performs the legal step the record stands for: its squares, and in chess a promotion's kind
    // (none counts as (0, 0) to (0, 0)).
    virtual bool PerformMove(const std::shared_ptr<CheckerMove>& move);
    virtual bool CanSkipMove(int side);
    virtual bool SkipMove(int side);
    // The other player than CurrentPlayer, or none when CurrentPlayer is neither.
    std::shared_ptr<CheckersPlayer> OpponentOfCurrentPlayer() const;
    // Asks the rules for the result; ends the game on one. Returns Status afterwards.
    virtual int CheckGameStatus();
    bool CheckSuggestWithdraw();
    // End by agreement / by the side to move giving up (only while playing; no callbacks).
    virtual void DeclareWithdraw();
    virtual void DeclareSurrender();
    // `side` (0 or 1) gives up, whoever is to move; the surrender record carries that side's letter,
    // so a replay of the history gives the same result.
    virtual void DeclareSurrender(int side);
    // Ends the game where it stands, by the screen's own means (a two-device game's end, the
    // opponent gone): only while playing; banks all three clocks and keeps Result and the history.
    // It counts as a change of the game's course, so a step still being shown asks no result over it.
    void EndGame();
    virtual void UndoLastRoutedMove();
    virtual void UndoTwoLastRoutedMoves();
    // Only while playing: bank and stop the clocks / restart them.
    void pauseGame();
    void resumeGame();

    // The clocks in seconds: banked value plus the running part while playing.
    double Duration() const;
    double Duration1() const;
    double Duration2() const;
    int GetPredictedGameResult();

    JudgeSnapshot Snapshot() const;

    // Fields. The raw writers set one field and nothing else: they are for restoring a stored game;
    // a game in play ends through the operations above.
    int Status() const;
    void setStatus(int status);
    int Result() const;
    void setResult(int result);
    std::shared_ptr<CheckersBoardData> data() const;
    // Runs `read` with the board while no judge operation can change its squares, and gives back
    // what it gives. The squares change only inside judge operations, under the judge's lock; a
    // reader outside one, on any thread (the screen drawing the pieces, the computer taking the
    // position it searches), reads them through here and keeps the lock briefly, since the clocks
    // wait on it too. The rules, called with the lock held, read the board directly; the
    // delegates, called without it, read through here (CheckersBoardCell.h states the whole rule).
    template <class Read>
    decltype(auto) withBoard(Read&& read) const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return std::forward<Read>(read)(data_);
    }
    void setData(std::shared_ptr<CheckersBoardData> board);
    std::shared_ptr<CheckersPlayer> FirstPlayer() const;
    void setFirstPlayer(std::shared_ptr<CheckersPlayer> player);
    std::shared_ptr<CheckersPlayer> SecondPlayer() const;
    void setSecondPlayer(std::shared_ptr<CheckersPlayer> player);
    std::shared_ptr<CheckersGameRules> Rules() const;
    void setRules(std::shared_ptr<CheckersGameRules> rules);
    std::shared_ptr<CheckersPlayer> CurrentPlayer() const;
    void setCurrentPlayer(std::shared_ptr<CheckersPlayer> player);
    std::optional<double> startTime() const;
    void setStartTime(std::optional<double> t);
    std::optional<double> startTime1() const;
    void setStartTime1(std::optional<double> t);
    std::optional<double> startTime2() const;
    void setStartTime2(std::optional<double> t);
    int TurnCheckerType() const;
    void setTurnCheckerType(int side);
    std::shared_ptr<CheckersGameHistory> History() const;
    void setHistory(std::shared_ptr<CheckersGameHistory> history);
    // A copy of the legal steps of the side to move (or the continuation steps), or none.
    OptionalMoves PossibleMoves() const;
    void setPossibleMoves(OptionalMoves moves);
    double initialDuration() const;
    void setInitialDuration(double seconds);
    double initialDuration1() const;
    void setInitialDuration1(double seconds);
    double initialDuration2() const;
    void setInitialDuration2(double seconds);

    // Delegate slots, non-owning; a callback is made only when its slot is set.
    CheckersGameJudgeDelegate* OnGameEnd() const { return OnGameEnd_.load(); }
    void setOnGameEnd(CheckersGameJudgeDelegate* d) { OnGameEnd_.store(d); }
    CheckersGameJudgeDelegate* OnMoveUndone() const { return OnMoveUndone_.load(); }
    void setOnMoveUndone(CheckersGameJudgeDelegate* d) { OnMoveUndone_.store(d); }
    CheckersGameJudgeDelegate* OnMovePerformed() const { return OnMovePerformed_.load(); }
    void setOnMovePerformed(CheckersGameJudgeDelegate* d) { OnMovePerformed_.store(d); }
    CheckersGameJudgeDelegate* OnMoveSkipped() const { return OnMoveSkipped_.load(); }
    void setOnMoveSkipped(CheckersGameJudgeDelegate* d) { OnMoveSkipped_.store(d); }
    CheckersGameJudgeDelegate* OnGameStart() const { return OnGameStart_.load(); }
    void setOnGameStart(CheckersGameJudgeDelegate* d) { OnGameStart_.store(d); }
    // Sets (or, with nullptr, clears) all five slots.
    void setAllDelegates(CheckersGameJudgeDelegate* d);
    // The judge whose delegate callback is running on the calling thread, or none outside one.
    // A delegate serving one game after another tells by it whether a report is from its game.
    static std::shared_ptr<CheckersGameJudge> reporting();

protected:
    // Held while the judge's state is read or changed; recursive so that rules and subclasses may
    // read the judge from inside a judge operation on the same thread.
    std::recursive_mutex& stateMutex() const { return mutex_; }

private:
    // One of the three clocks: a banked value plus, while the game is played and the clock has a
    // start, the seconds since that start. Banking keeps the start, so whoever banks restarts or
    // stops the clock, or ends the game, right after.
    struct Clock {
        double banked = 0;              // seconds
        std::optional<double> started;  // when it last started; none while it stands

        double reading(double now, bool playing) const {
            return playing && started ? banked + (now - *started) : banked;
        }
        void bank(double now, bool playing) { banked = reading(now, playing); }
        // Runs from `now` when `runs`, else stands.
        void startIf(bool runs, double now) { started = runs ? std::optional<double>(now) : std::nullopt; }
    };

    // All of these expect the state lock to be held.
    double readingLocked(const Clock& clock) const;
    void bankAllClocks();
    // Each player's clock runs from `now` when that player's side is to move, else stands.
    void startPlayerClocks(double now);
    void restartClocks();
    std::shared_ptr<CheckersPlayer> opponentLocked() const;
    OptionalMoves movesForTurnLocked();
    std::shared_ptr<CheckerMove> makeSpecialMove(int type) const;
    // Passes the turn and banks the player clocks. Only the judge turns the game: inside a step,
    // a skip or an undo, under the lock.
    void ChangeTurn();
    // Ends a game being played, under the lock: the result (none keeps the one there), the
    // clocks banked where they stand, the end counted as a change of the game's course (a step
    // still being shown must not check the result over it), and the declaring record of
    // `recordType` (none for 0), written for `recordSide` when given, added to the history.
    void endLocked(std::optional<int> result, int recordType = 0, std::optional<int> recordSide = std::nullopt);
    void markSequenceCorrupted();
    std::shared_ptr<CheckerRoutedMove> takeBackLastRouteLocked();
    void reopenIfOverLocked();
    // Called without the lock.
    // Looks up, among the legal steps, the one the caller asked for (by its squares, or by the
    // step it handed over) and performs it (PerformMove, PerformMoveFrom).
    using StepLookup = std::function<std::shared_ptr<CheckerMove>(CheckersGameRules&, const OptionalMoves&)>;
    bool performStep(const StepLookup& find);
    // True while no step, undo, skip, declaration or new beginning came after the one that
    // returned `change`.
    bool unchangedSince(uint64_t change) const;
    void reportUndone(const std::shared_ptr<CheckerRoutedMove>& route,
                      const std::shared_ptr<CheckersGameHistory>& history,
                      const std::shared_ptr<CheckersPlayer>& player);

    mutable std::recursive_mutex mutex_;
    // Counts the changes of the game's course (steps, undos, skips, declarations, beginnings).
    uint64_t changes_ = 0;
    int Status_ = StatusNotStarted;
    int Result_ = ResultNone;
    std::shared_ptr<CheckersBoardData> data_;
    std::shared_ptr<CheckersPlayer> FirstPlayer_;
    std::shared_ptr<CheckersPlayer> SecondPlayer_;
    std::shared_ptr<CheckersGameRules> Rules_;
    std::shared_ptr<CheckersPlayer> CurrentPlayer_;
    // The whole game's clock (startTime, initialDuration) and the first and the second player's
    // thinking clocks (startTime1/initialDuration1, startTime2/initialDuration2).
    Clock gameClock_;
    Clock firstClock_;
    Clock secondClock_;
    int TurnCheckerType_ = 0;
    std::shared_ptr<CheckersGameHistory> History_;
    OptionalMoves PossibleMoves_;
    std::atomic<CheckersGameJudgeDelegate*> OnGameEnd_{nullptr};
    std::atomic<CheckersGameJudgeDelegate*> OnMoveUndone_{nullptr};
    std::atomic<CheckersGameJudgeDelegate*> OnMovePerformed_{nullptr};
    std::atomic<CheckersGameJudgeDelegate*> OnMoveSkipped_{nullptr};
    std::atomic<CheckersGameJudgeDelegate*> OnGameStart_{nullptr};
};
