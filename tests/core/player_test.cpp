/*
 * These tests cover computer players and their brains. The brain's minimum move time is waited out
 * from the time the move began. Brain controllers are attached to and detached from a player. A
 * computer turn starts the brain on its own thread and the move goes through the judge. Thread
 * starts refused by the platform are retried from the main run loop. A game dropped during a
 * search stays alive until that search ends. Game sets up eight pieces, puts a logging player
 * first and the computer second, and keeps the log outside so late writes from a dropped game
 * still land.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "core/CheckersAutoPlayer.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersPlayerBrain.h"
#include "core/CheckersPlayerBrainController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/core/ScriptedGame.h"

namespace {

// Waits for the test's word before it moves.
class BlockingBrain : public FirstStepBrain {
public:
    explicit BlockingBrain(std::shared_future<void> go) : go_(std::move(go)) {}
    // started is set before the wait so the test knows the search thread is already inside
    // MakeMove.
    void MakeMove() override {
        started.set_value();
        go_.wait();
        FirstStepBrain::MakeMove();
    }
    std::promise<void> started;

private:
    std::shared_future<void> go_;
};

// Overrides ControlWithShouldWin only to count calls, so the controller's depth values are left as
// they were.
class CountingController : public CheckersPlayerBrainController {
public:
    void ControlWithShouldWin(bool) override { ++calls; }
    int calls = 0;
};

// The log lives outside the game: a replaced game's players may still write to it.
struct Game {
    // board is declared before the players and judge, so it is created before this body fills it.
    Game(EventLog& log, std::shared_ptr<CheckersPlayer> computer)
        : first(std::make_shared<LoggingPlayer>(log)), second(std::move(computer)) {
        for (int x = 0; x < 4; ++x) board->put(x, 6, 0);
        for (int x = 4; x < 8; ++x) board->put(x, 1, 1);
        judge = CheckersGameJudge::create(board, std::make_shared<ScriptedRules>(board), first, second);
    }
    std::shared_ptr<TestBoard> board = TestBoard::create();
    std::shared_ptr<CheckersPlayer> first;
    std::shared_ptr<CheckersPlayer> second;
    std::shared_ptr<CheckersGameJudge> judge;
};

TEST(PlayerBrain, AutoSleepWaitsOutTheMinimumMoveTime) {
    platform::ScopedVirtualClock clock;
    struct Case {
        std::optional<double> beganAgo;
        double sleeps;
    };
    for (const Case& c : {Case{0.2, 0.5}, Case{1.0, 0.0}, Case{0.7, 0.0}, Case{std::nullopt, 0.7}}) {
        CheckersPlayerBrain brain;
        if (c.beganAgo) brain.setBeginMoveTime(clock->now() - *c.beganAgo);
        const double before = clock->now();
        brain.AutoSleep();
        EXPECT_NEAR(clock->now() - before, c.sleeps, 1e-9) << c.beganAgo.value_or(-1);
    }
}

TEST(PlayerBrain, DefaultsAndBaseMakeMoveOnlyWaits) {
    platform::ScopedVirtualClock clock;
    auto brain = std::make_shared<CheckersPlayerBrain>();
    EXPECT_EQ(brain->Depth(), 4);
    // The 700 minimum matches the 0.7 s that the waits measure.
    EXPECT_EQ(brain->minMakeMoveTime(), 700);
    EXPECT_FALSE(brain->beginMoveTime());

    auto player = CheckersAutoPlayer::create(brain);
    // A player outside any game reports its sequence as corrupted, not its turn, side 0 and no
    // judge.
    EXPECT_TRUE(player->IsSequanceCorrupted());
    EXPECT_FALSE(player->IsMyTurn());
    EXPECT_EQ(player->MyCheckerType(), 0);
    EXPECT_FALSE(player->judge());
    EXPECT_EQ(brain->Player(), player);

    EventLog log;
    Game game(log, player);
    game.judge->BeginGameWithFirstPlayerCheckerType(0, true, 0, 0, 0);
    const double before = clock->now();
    // The base MakeMove only waits the minimum time and adds nothing to the history.
    brain->MakeMove();
    EXPECT_NEAR(clock->now() - before, 0.7, 1e-9);
    EXPECT_EQ(game.judge->History()->Count(), 0u);
}

TEST(AutoPlayer, BrainControllersAreAttachedAndDetached) {
    auto first = std::make_shared<CheckersPlayerBrainController>();
    auto player = CheckersAutoPlayer::create(std::make_shared<CheckersPlayerBrain>(), first);
    EXPECT_EQ(first->Player(), player);
    EXPECT_EQ(player->brainController(), first);

    auto second = std::make_shared<CheckersPlayerBrainController>();
    player->useBrainController(second);
    // Switching controllers clears the old controller's link to the player.
    EXPECT_FALSE(first->Player());
    EXPECT_EQ(second->Player(), player);
    EXPECT_EQ(player->brainController(), second);

    player->useBrainController(nullptr);
    EXPECT_FALSE(second->Player());
    EXPECT_FALSE(player->brainController());
    // Passing null again leaves the player without a controller.
    player->useBrainController(nullptr);
    EXPECT_FALSE(player->brainController());
}

TEST(AutoPlayer, ControllerIsToldWithoutChangingDepths) {
    platform::ScopedVirtualClock clock;
    auto controller = std::make_shared<CountingController>();
    auto brain = std::make_shared<CheckersPlayerBrain>();
    auto player = CheckersAutoPlayer::create(brain, controller);
    // Control reaches ControlWithShouldWin once, and the depth figures 3, 2 and 7 and the brain's
    // depth 4 stay as they were.
    controller->Control();
    EXPECT_EQ(controller->calls, 1);
    EXPECT_EQ(controller->lastDepth(), 3);
    EXPECT_EQ(controller->minDepth(), 2);
    EXPECT_EQ(controller->maxDepth(), 7);
    EXPECT_EQ(brain->Depth(), 4);
}

TEST(AutoPlayer, WithoutABrainNothingStarts) {
    platform::ScopedVirtualClock clock;
    auto controller = std::make_shared<CountingController>();
    auto player = CheckersAutoPlayer::create(std::make_shared<FirstStepBrain>(), controller);
    EventLog log;
    Game game(log, player);
    // The brain is removed after the player joins the game, so the computer's turn below finds no
    // brain.
    player->setBrain(nullptr);
    game.judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
    EXPECT_TRUE(player->IsMyTurn());
    // Without a brain, the turn starts no thread and the controller is not told.
    EXPECT_EQ(platform::runningThreads(), 0);
    EXPECT_EQ(controller->calls, 0);
    EXPECT_EQ(game.judge->History()->Count(), 0u);
}

TEST(AutoPlayer, ComputerTurnRunsOnItsOwnThreadAndMovesThroughTheJudge) {
    platform::ScopedVirtualClock clock;
    auto brain = std::make_shared<FirstStepBrain>();
    auto controller = std::make_shared<CountingController>();
    auto player = CheckersAutoPlayer::create(brain, controller);
    EventLog log;
    Game game(log, player);
    const double before = clock->now();
    game.judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
    // The controller is told once, on the thread that began the game, before the search thread
    // finishes.
    EXPECT_EQ(controller->calls, 1);
    ASSERT_TRUE(platform::waitForThreads());
    EXPECT_TRUE(brain->performed);
    // The computer is side 1 here and its first step is e7 to e6.
    EXPECT_EQ(game.judge->History()->ToString(), "B[e7>e6]");
    // The move takes at least the brain's 0.7 s minimum.
    EXPECT_GE(clock->now() - before, 0.7);
    EXPECT_EQ(game.judge->CurrentPlayer(), game.first);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"turn 0"}));
}

// The system refuses the computer's threads for a while: the game keeps waiting, the main loop
// asks again, and the move arrives once a thread can be had.
TEST(AutoPlayer, RefusedThreadsAreAskedForAgainUntilTheMoveArrives) {
    platform::ScopedVirtualClock clock;
    auto& loop = platform::RunLoop::main();
    loop.clear();
    platform::LogCapture logs;
    auto brain = std::make_shared<FirstStepBrain>();
    auto controller = std::make_shared<CountingController>();
    auto player = CheckersAutoPlayer::create(brain, controller);
    EventLog log;
    Game game(log, player);
    // Refuses the next two thread starts: the one at game start and the first retry.
    platform::failNextThreadStarts(2);
    game.judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
    EXPECT_EQ(platform::runningThreads(), 0);
    EXPECT_TRUE(logs.contains("computer move cannot be started"));
    EXPECT_TRUE(logs.contains("tried again"));
    // After the refusal, exactly one retry is queued on the main loop.
    EXPECT_EQ(loop.pendingCount(), 1);

    loop.runFor(0.5);  // the second try is refused too
    EXPECT_EQ(platform::runningThreads(), 0);
    EXPECT_EQ(game.judge->History()->Count(), 0u);
    // The second retry gets its thread and the move arrives.
    loop.runFor(0.5);
    ASSERT_TRUE(platform::waitForThreads());
    EXPECT_EQ(game.judge->History()->ToString(), "B[e7>e6]");
    EXPECT_EQ(controller->calls, 1);  // one turn, however many tries
    EXPECT_EQ(log.take(), (std::vector<std::string>{"turn 0"}));

    // A retry left over from a turn that is no longer the computer's starts nothing.
    platform::failNextThreadStarts(1);
    // The turn notice is refused a thread and queues a retry, and only then does the turn pass to
    // the first player.
    player->NotifyAboutYourTurn();
    game.judge->setCurrentPlayer(game.first);
    loop.runFor(1.0);
    EXPECT_EQ(platform::runningThreads(), 0);
    EXPECT_EQ(game.judge->History()->Count(), 1u);
    // The stale retry starts nothing and does not queue itself again.
    EXPECT_EQ(loop.pendingCount(), 0);
    // Cleared so no queued work carries into other tests.
    loop.clear();
}

// The blocked search thread keeps the judge, the player and the brain alive after the game is
// dropped. Once the search is released and the thread ends, all of them are freed, the board
// included.
TEST(AutoPlayer, ReplacedGameLivesUntilItsSearchEndsAndIsThenFreed) {
    platform::ScopedVirtualClock clock;
    std::promise<void> go;
    auto brain = std::make_shared<BlockingBrain>(go.get_future().share());
    auto started = brain->started.get_future();
    std::weak_ptr<CheckersGameJudge> judge;
    std::weak_ptr<CheckersPlayer> computer;
    std::weak_ptr<CheckersBoardData> board;
    std::weak_ptr<BlockingBrain> weakBrain = brain;
    EventLog log;
    {
        auto game = std::make_unique<Game>(log, CheckersAutoPlayer::create(std::move(brain)));
        judge = game->judge;
        computer = game->second;
        board = game->board;
        game->judge->BeginGameWithFirstPlayerCheckerType(0, false, 0, 0, 0);
        // Waits so the game is dropped while the search is inside MakeMove.
        started.wait();
        game.reset();  // the screen starts a new game and drops this one
    }
    EXPECT_FALSE(judge.expired());
    EXPECT_FALSE(computer.expired());
    EXPECT_FALSE(weakBrain.expired());

    go.set_value();
    ASSERT_TRUE(platform::waitForThreads());
    EXPECT_TRUE(judge.expired());
    EXPECT_TRUE(computer.expired());
    EXPECT_TRUE(weakBrain.expired());
    EXPECT_TRUE(board.expired());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"turn 0"}));  // the old game went on to its end
}

}  // namespace
