#include <SDL2/SDL.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

#include "ScreenFixture.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersAutoPlayer.h"
#include "core/CheckersPlayerBrain.h"
#include "core/ChessFigure.h"
#include "platform/backend/ApplicationMain.h"
#include "platform/backend/SdlBackend.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"
#include "services/DefaultsKeys.h"
#include "services/Durations.h"
#include "services/GameState.h"

using namespace platform;

namespace {

class GameStartTest : public ScreenFixture {
protected:
    // Writes a stored record as an earlier run would have left it.
    double store(const GameStateValues& v) {
        DataManager dm((dir_ / "data").string());
        auto r = dm.createGameState();
        r->setGameMode(v.gameMode);
        r->setPlayer1Color(v.player1Color);
        r->setStartPlayer(v.startPlayer);
        r->setGameStartedAndEnded(v.gameStartedAndEnded);
        r->setMoves(v.moves);
        r->setDifficulty(v.difficulty);
        r->setDifficultyMode(v.difficultyMode);
        r->setGameState(v.gameState);
        r->setGameResult(v.gameResult);
        r->setInitialDuration(v.initialDuration);
        r->setInitialDuration1(v.initialDuration1);
        r->setInitialDuration2(v.initialDuration2);
        EXPECT_TRUE(dm.saveGameState(r));
        return r->snapshotDate().value_or(-1);
    }
    GameStateValues stored() {
        DataManager dm((dir_ / "data").string());
        auto r = dm.loadGameState();
        return r ? r->values() : GameStateValues{};
    }
    static GameStateValues game(const std::string& moves) {
        GameStateValues v;
        v.gameMode = 1, v.player1Color = 1, v.startPlayer = 1, v.gameStartedAndEnded = false, v.moves = moves;
        v.difficulty = 3, v.difficultyMode = kStoredDifficultyFixed, v.gameState = kStoredStatePlaying, v.gameResult = kStoredResultNone;
        v.initialDuration = 100, v.initialDuration1 = 40, v.initialDuration2 = 60;
        return v;
    }
    // The stored game of e2-e4 and e7-e5, the first player on the move with 40 s on the clock,
    // launched in a run that saves, or in one whose data folder cannot be written (until TearDown).
    void launchTwoMoveGame(bool saving) {
        store(game("W[e2>e4] B[e7>e5]"));
        Folders::setDataWritable(saving);
        launch();
        ASSERT_TRUE(screen().judge());
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        Folders::setDataWritable(true);
    }
    std::shared_ptr<Checker> pieceAt(int x, int y) {
        auto cell = screen().judge()->data()->GetCellAtX(x, y);
        return cell ? cell->Checker() : nullptr;
    }
};

TEST_F(GameStartTest, FirstLaunchStoresTheDefaultRecordAndStartsAGameForTheLocalPlayer) {
    launch();
    auto v = stored();
    EXPECT_EQ(v.gameMode, 1);
    EXPECT_EQ(v.player1Color, 1);
    EXPECT_EQ(v.startPlayer, 1);
    EXPECT_EQ(v.difficulty, 3);
    EXPECT_EQ(v.difficultyMode, 1);
    EXPECT_EQ(v.gameStartedAndEnded, false);
    EXPECT_EQ(v.gameState, 1);
    EXPECT_EQ(v.gameResult, 1);
    EXPECT_EQ(v.moves, "");
    EXPECT_EQ(v.initialDuration, 0.0);
    EXPECT_EQ(v.initialDuration1, 0.0);
    EXPECT_EQ(v.initialDuration2, 0.0);
    ASSERT_TRUE(screen().judge());
    EXPECT_EQ(screen().judge()->Status(), StatusPlaying);
    EXPECT_TRUE(screen().isTurnOfPlayer(1));
    EXPECT_TRUE(screen().activityGadget()->isHidden());
    // The launch picture fades from 0.1 s on over 2 s, then goes.
    ASSERT_TRUE(screen().splashView());
    backend_.runFor(2.2);
    EXPECT_FALSE(screen().splashView());
    EXPECT_FALSE(screen().isInitialLaunch());
}

TEST_F(GameStartTest, StoredGameIsReplayedWithClocksContinuingAndNothingSaved) {
    double stamp = store(game("W[e2>e4] B[e7>e5]"));
    launch();
    auto& s = screen();
    ASSERT_TRUE(s.judge());
    EXPECT_EQ(s.judge()->History()->Count(), 2u);
    EXPECT_TRUE(pieceAt(4, 4));
    EXPECT_TRUE(pieceAt(4, 3));
    EXPECT_FALSE(pieceAt(4, 6));
    EXPECT_FALSE(s.checkersW()[4 + 8 * 4]->isHidden());
    EXPECT_TRUE(s.checkersW()[4 + 8 * 6]->isHidden());
    EXPECT_TRUE(s.isTurnOfPlayer(1));
    EXPECT_TRUE(s.activityGadget()->isHidden());
    // Nothing was written while the moves were replayed.
    EXPECT_EQ(stored().snapshotDate, stamp);
    // The clocks continue from the stored values.
    backend_.runFor(5);
    EXPECT_NEAR(s.judge()->Duration1(), 45, 1e-6);
    EXPECT_NEAR(s.judge()->Duration2(), 60, 1e-6);
    EXPECT_EQ(s.scoresGadget()->timeLabels()[0]->text(), "00:");
    EXPECT_EQ(s.scoresGadget()->timeLabels()[2]->text(), "45");
    EXPECT_EQ(s.scoresGadget()->scoreLabels()[0]->text(), "1. e2e4");
    EXPECT_EQ(s.scoresGadget()->scoreLabels()[1]->text(), "e7e5 .2");
    // A save now writes the live game.
    s.saveGameState();
    auto v = stored();
    EXPECT_EQ(v.moves, "W[e2>e4] B[e7>e5]");
    EXPECT_EQ(v.gameState, 2);
    EXPECT_NEAR(v.initialDuration1.value_or(0), 45, 1e-6);
}

TEST_F(GameStartTest, StoredGameWithTheComputerToMoveStartsItsThinking) {
    store(game("W[e2>e4]"));
    // The computer's least thinking time passes on the clock, which now moves only when told: its
    // thread cannot answer before the thinking is seen.
    clock_->setAutoAdvance(false);
    launch();
    auto& s = screen();
    ASSERT_TRUE(s.judge());
    EXPECT_TRUE(s.isTurnOfPlayer(2));
    EXPECT_FALSE(s.activityGadget()->isHidden());
    clock_->setAutoAdvance(true);
    auto judge = s.judge();
    RunLoop::main().runUntil([&] { return judge->History()->Count() == 2; }, 60.0);
    settle();
    EXPECT_EQ(judge->History()->Count(), 2u);
    EXPECT_TRUE(s.isTurnOfPlayer(1));
    EXPECT_EQ(stored().moves, judge->History()->ToString());
}

struct BadHistory {
    const char* moves;
    const char* logLine;
};

class ReplayFailureTest : public GameStartTest, public ::testing::WithParamInterface<BadHistory> {};

TEST_P(ReplayFailureTest, AFreshGameStartsAndTheDroppedHistoryIsLogged) {
    double stamp = store(game(GetParam().moves));
    LogCapture log;
    launch();
    auto& s = screen();
    EXPECT_TRUE(log.contains(GetParam().logLine));
    // The history is kept beside the store before anything can overwrite it; the log names the
    // file rather than repeating a text that may be megabytes long.
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "data")) {
        auto name = e.path().filename().string();
        if (name.starts_with("Checkers.unreplayable-") && name.ends_with(".txt")) kept.push_back(e.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GetParam().moves);
    EXPECT_TRUE(log.contains("its history is kept in " + kept[0].string()));
    EXPECT_FALSE(log.contains(GetParam().moves));
    ASSERT_TRUE(s.judge());
    EXPECT_EQ(s.judge()->History()->Count(), 0u);
    EXPECT_EQ(s.judge()->Status(), StatusPlaying);
    EXPECT_EQ(s.gameMode(), 1);
    EXPECT_TRUE(pieceAt(4, 6));
    EXPECT_DOUBLE_EQ(s.judge()->Duration1(), 0);
    EXPECT_EQ(stored().snapshotDate, stamp);  // overwritten only by the next save
    s.saveGameState();
    EXPECT_EQ(stored().moves, "");
}

INSTANTIATE_TEST_SUITE_P(Histories, ReplayFailureTest,
                         ::testing::Values(BadHistory{"W[e2>e5]", "Judge perform move failed"},
                                           BadHistory{"W[e2>e4]  B[e7>e5]", "Move str len != 8"},
                                           BadHistory{"W[e2>e4", "Move str len != 8"},
                                           BadHistory{"W[z9>e4]", "Judge perform move failed"},
                                           BadHistory{"W[e2>e4] B[e7>e0]", "Judge perform move failed"}));

// The program run that only pictures the game, as the README gives it, on a folder with a game in
// progress: it writes its picture and not a byte of the stored game or the settings.
TEST_F(GameStartTest, TheProgramsScreenshotRunChangesNeitherTheStoredGameNorTheSettings) {
    store(game("W[e2>e4] B[e7>e5]"));
    auto settings = UserDefaults::standard();
    settings->setBool(true, defaults_keys::kSoundsPreference);
    ASSERT_TRUE(settings->synchronize());
    UserDefaults::resetAll();
    auto files = [&] {
        std::map<std::string, std::string> bytes;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
            if (!e.is_regular_file() || e.path().parent_path() == dir_ / "out") continue;
            std::ifstream in(e.path(), std::ios::binary);
            bytes[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return bytes;
    };
    const auto before = files();
    std::filesystem::create_directories(dir_ / "out");
    const std::string shot = (dir_ / "out" / "shot.png").string();
    std::vector<std::string> args = {"chess", "--headless", "--device", "phone-6", "--data-dir",
                                     (dir_ / "data").string(), "--screenshot", shot, "--after", "3"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int status = ApplicationMain(static_cast<int>(argv.size()), argv.data(),
                                 [] { return std::make_shared<AppDelegate>(); });
    Folders::setDataWritable(true);
    Folders::setSettingsWritable(true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(files(), before);
}

TEST_F(GameStartTest, StoredValuesOutsideTheirSetsFallBackToDefaults) {
    struct Case {
        int64_t mode, colour, start, level;
        double d1;
        int expectMode, expectColour, expectStart, expectLevel;
    };
    const Case cases[] = {
        {7, 9, 0, -5, -4, 1, 1, 1, 3},
        {3, 2, 2, 12, std::numeric_limits<double>::quiet_NaN(), 2, 2, 2, 8},
        {2, 1, 1, 0, std::numeric_limits<double>::infinity(), 2, 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        auto v = game("W[e2>e4] B[e7>e5]");
        v.gameMode = c.mode, v.player1Color = c.colour, v.startPlayer = c.start, v.difficulty = c.level;
        v.initialDuration1 = c.d1;
        store(v);
        launch();
        auto& s = screen();
        EXPECT_EQ(s.gameMode(), c.expectMode);
        EXPECT_EQ(s.checkerColorNo(), c.expectColour);
        EXPECT_EQ(s.gameStartTurn(), c.expectStart);
        EXPECT_EQ(s.difficulty(), c.expectLevel);
        ASSERT_TRUE(s.judge());
        EXPECT_EQ(s.judge()->initialDuration1(), 0.0);
        settle();
    }
}

// A damaged record's clocks are cut to the longest clock the text shows, both when the game is
// replayed and when the clocks are restored on return to the foreground.
TEST_F(GameStartTest, HugeStoredClocksAreCutToTheLongestClock) {
    for (const double huge : {1e18, 1e300, 1e308}) {
        SCOPED_TRACE(huge);
        TearDown();
        SetUp();
        auto v = game("W[e2>e4] B[e7>e5]");
        v.initialDuration = huge, v.initialDuration1 = huge, v.initialDuration2 = 30;
        store(v);
        launch();
        auto& s = screen();
        ASSERT_TRUE(s.judge());
        s.judge()->pauseGame();
        s.setPaused(true);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(s.judge()->initialDuration(), kLongestGameDuration);
            EXPECT_EQ(s.judge()->initialDuration1(), kLongestGameDuration);
            EXPECT_EQ(s.judge()->initialDuration2(), 30);
            s.scoresGadget()->showTime();
            auto* minutes = dynamic_cast<Label*>(backend_.find("score.time0"));
            auto* seconds = dynamic_cast<Label*>(backend_.find("score.time2"));
            ASSERT_TRUE(minutes && seconds);
            EXPECT_EQ(minutes->text(), "999999:");
            EXPECT_EQ(seconds->text(), "59");
            s.restoreTimers();  // the foreground's path reads the record again
        }
        settle();
    }
}

TEST_F(GameStartTest, DrawnRecordIsReplayedAndDeclaredAndSavedAsADraw) {
    auto v = game("W[e2>e4] B[e7>e5]");
    v.gameState = kStoredStateOver, v.gameResult = kStoredResultDraw, v.gameStartedAndEnded = true;
    store(v);
    launch();
    auto& s = screen();
    ASSERT_TRUE(s.judge());
    EXPECT_EQ(s.judge()->Status(), StatusOver);
    EXPECT_EQ(s.judge()->Result(), ResultDraw);
    EXPECT_TRUE(s.wasGameEnd());
    s.saveGameState();
    auto w = stored();
    EXPECT_EQ(w.gameState, kStoredStateOver);
    EXPECT_EQ(w.gameResult, kStoredResultDraw);
}

TEST_F(GameStartTest, DifficultyIsCappedAboveOnlyAndReachesTheBrain) {
    launch();
    auto& s = screen();
    s.applyDifficulty(12, false);
    EXPECT_EQ(s.difficulty(), 8);
    auto computer = std::dynamic_pointer_cast<CheckersAutoPlayer>(s.judge()->SecondPlayer());
    ASSERT_TRUE(computer && computer->brain());
    EXPECT_EQ(computer->brain()->Depth(), 8);
    s.applyDifficulty(0, false);
    EXPECT_EQ(s.difficulty(), 0);
}

TEST_F(GameStartTest, ForegroundRestoresStoredClocksButLeavesAPausedGamePaused) {
    store(game("W[e2>e4] B[e7>e5]"));
    launch();
    auto& s = screen();
    Application::shared().resignActive();
    s.judge()->pauseGame();
    s.setPaused(true);
    Application::shared().enterBackground();  // stores the game with its clocks
    backend_.runFor(30);                      // time in the background
    Application::shared().enterForeground();
    double d1 = s.judge()->Duration1();
    backend_.runFor(10);
    EXPECT_DOUBLE_EQ(s.judge()->Duration1(), d1);  // still paused
    EXPECT_NEAR(d1, 40, 1e-6);                      // the stored value, not the background time
    s.setPaused(false);
    s.restoreTimers();
    backend_.runFor(10);
    EXPECT_NEAR(s.judge()->Duration1(), 50, 1e-6);
}

// The foreground restores the clocks from the record, which follows the game whether or not this
// run can write the store: a run that cannot save keeps the time played too.
TEST_F(GameStartTest, ForegroundKeepsThePlayedTimeWhetherOrNotTheRunSaves) {
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "saving run" : "run that cannot save");
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(launchTwoMoveGame(saving));
        auto& s = screen();
        backend_.runFor(30);
        Application::shared().enterBackground();  // stores the game with its clocks
        backend_.runFor(100);                     // time in the background does not count
        Application::shared().enterForeground();
        EXPECT_NEAR(s.judge()->Duration1(), 70, 1e-6);
        settle();
    }
}

// The window's focus and minimising, as the window system reports them: while the window is only
// out of focus it stays in sight and its clock counts on, and when it comes back the clock goes on
// from what it showed last, never from an older stored time; the stored clock is the one shown
// when the window went.
TEST_F(GameStartTest, ComingBackToTheWindowNeverTakesTheClockBack) {
    struct Step {
        int event;
        double after;  // seconds that pass after the event
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        double clock;   // the first player's clock once the window is back (70 s when it went)
        double stored;  // the clock in the record then
        const char* shown;  // the first player's clock on screen a second later
    };
    const Case cases[] = {
        {"focus loss alone", {{SDL_WINDOWEVENT_FOCUS_LOST, 10}, {SDL_WINDOWEVENT_FOCUS_GAINED, 0}}, 80, 70, "01:21"},
        {"minimize alone", {{SDL_WINDOWEVENT_MINIMIZED, 100}, {SDL_WINDOWEVENT_RESTORED, 0}}, 70, 70, "01:11"},
        {"focus loss, then minimize",
         {{SDL_WINDOWEVENT_FOCUS_LOST, 10},
          {SDL_WINDOWEVENT_MINIMIZED, 100},
          {SDL_WINDOWEVENT_RESTORED, 0},
          {SDL_WINDOWEVENT_FOCUS_GAINED, 0}},
         80,
         80,
         "01:21"},
    };
    for (const bool saving : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (saving ? ", saving run" : ", run that cannot save"));
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(launchTwoMoveGame(saving));
            auto& s = screen();
            backend_.runFor(30);
            for (const Step& step : c.steps) {
                SdlBackend::applyWindowEvent(step.event);
                backend_.runFor(step.after);
            }
            EXPECT_NEAR(s.judge()->Duration1(), c.clock, 1e-6);
            auto* minutes = dynamic_cast<Label*>(backend_.find("score.time0"));
            auto* seconds = dynamic_cast<Label*>(backend_.find("score.time2"));
            ASSERT_TRUE(minutes && seconds);
            backend_.runFor(1);  // the next refresh of the clocks
            EXPECT_EQ(minutes->text() + seconds->text(), c.shown);
            EXPECT_NEAR(s.savedGameState()->values().initialDuration1.value_or(-1), c.stored, 1e-6);
            if (saving) {
                EXPECT_NEAR(stored().initialDuration1.value_or(-1), c.stored, 1e-6);
            }
            settle();
        }
    }
}

}  // namespace
