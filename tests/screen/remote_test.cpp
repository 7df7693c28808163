// Two game screens in one process, each with its own link, joined by a socket-pair match: moves
// made by taps on one screen reach the other, and a surrender ends the game on both.
#include <atomic>

#include "ScreenFixture.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SurrenderDialog.h"
#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Bundle.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/ui/Label.h"
#include "screen/ActivityGadget.h"
#include "screen/MainViewController.h"
#include "services/GameState.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

using namespace platform;

namespace {

// One device's link, signed in, answering for `screen`.
struct Link {
    Link(const gctest::TempRoot& root, const std::string& id)
        : player(std::make_shared<LocalPlayer>(PlayerRecord{id, id})),
          defaults(std::make_shared<UserDefaults>(root.root() + "/" + id + ".json")),
          center(std::make_shared<GameCenter>(GameCenter::Environment{player, defaults, "board"})),
          presenter(std::make_shared<gctest::FakePresenter>()) {
        center->setPresenter(presenter);
    }
    void signIn(MainViewController& screen) {
        screen.setGameCenter(center);
        center->registerDelegate(screen.remoteGameDelegate());
        RunLoop::main().runFor(1.05);
        ASSERT_TRUE(center->isLoggedIn());
    }

    std::shared_ptr<LocalPlayer> player;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<GameCenter> center;
    std::shared_ptr<gctest::FakePresenter> presenter;
};

class RemoteGameTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        AudioOutput::forceNull();
        Matchmaker::setWaitLimit(20.0);
        launch();
        backend_.runFor(2.5);
        // The other device's screen, off the window: driven through its own operations.
        other_ = std::make_shared<MainViewController>();
        other_->view();
        other_->layoutSubviewsInternal();
        a_.signIn(screen());
        b_.signIn(*other_);
    }
    void TearDown() override {
        for (Link* l : {&a_, &b_}) {
            if (auto m = l->center->currentMatch()) m->disconnect();
            l->player->unregisterAllListeners();
        }
        EXPECT_TRUE(waitForThreads(10.0));
        ScreenFixture::TearDown();
        other_.reset();
    }

    // Runs the loop, animations included, until `done` holds.
    bool pump(const std::function<bool()>& done) {
        return RunLoop::main().runUntil(
            [&] {
                backend_.runFor(0.05);
                return done();
            },
            30.0);
    }
    // Waits until `s` holds `n` records and has shown them: the moves arrive on a thread of their
    // own and reach the screen afterwards.
    void awaitRecords(MainViewController& s, size_t n) {
        ASSERT_TRUE(pump([&] { return records(s) == n && runningThreads() <= matchThreads_; }));
        backend_.runFor(1.0);
        ASSERT_FALSE(s.animationInProgress());
    }
    // The first screen's d2-d4 by taps, shown on `other` too.
    void tapFirstMove(MainViewController& other) {
        ASSERT_TRUE(backend_.tap("piece.d2"));
        backend_.runFor(0.01);
        ASSERT_TRUE(backend_.tap("move.d4"));
        awaitRecords(other, 1);
    }
    static bool remoteGame(MainViewController& s) {
        return s.gameMode() == GameModeRemote && s.judge() &&
               std::dynamic_pointer_cast<RemotePlayer>(s.judge()->SecondPlayer()) != nullptr;
    }
    static size_t records(MainViewController& s) { return s.judge()->History()->Count(); }
    static int index(int x, int y) { return x + 8 * y; }

    // The first screen's link asks for a game in which it moves first; the match joins them.
    void connect() {
        a_.center->startNewGameWithTurn(1);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        auto ma = Match::create(OwnedFd(fds[0]), a_.player->record(), b_.player->record());
        auto mb = Match::create(OwnedFd(fds[1]), b_.player->record(), a_.player->record());
        mb->setDelegate(b_.center);
        a_.center->matchmakerViewController(nullptr, ma);
        ASSERT_TRUE(pump([&] {
            return remoteGame(screen()) && remoteGame(*other_) && b_.center->currentMatch() == mb &&
                   a_.center->isConnectedToGame();
        }));
        // The platform's report that the opponent is connected, as the invited side gets it.
        b_.center->match(mb, a_.player->record(), PlayerStateConnected);
        backend_.runFor(1.0);
        // Each match end reads and writes on threads of its own for as long as the match lasts.
        ASSERT_TRUE(pump([&] { return runningThreads() <= 4; }));
        matchThreads_ = runningThreads();
    }

    gctest::TempRoot root_;
    Link a_{root_, "p-alice"};
    Link b_{root_, "q-bob"};
    std::shared_ptr<MainViewController> other_;
    int matchThreads_ = 0;
};

TEST_F(RemoteGameTest, MovesTappedOnOneScreenReachTheOtherTurned) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    EXPECT_EQ(a.checkerColorNo(), 1);
    EXPECT_EQ(b.checkerColorNo(), 2);
    EXPECT_TRUE(b.activityGadget()->alpha() > 0 && !b.activityGadget()->isHidden());  // waits for the opponent

    ASSERT_TRUE(backend_.tap("piece.e2"));
    backend_.runFor(0.01);
    ASSERT_TRUE(backend_.tap("move.e4"));
    awaitRecords(b, 1);
    EXPECT_EQ(records(a), 1u);
    // e2-e4 there is d7-d5 in the other screen's frame: the piece leaves (3, 1) for (3, 3).
    EXPECT_TRUE(b.checkersW()[index(3, 1)]->isHidden());
    EXPECT_FALSE(b.checkersW()[index(3, 3)]->isHidden());

    // The answer from the other screen, by its own taps: its pawn in front of the king.
    b.imageTapped(b.checkersW()[index(3, 6)].get());
    backend_.runFor(0.01);
    ASSERT_FALSE(b.possibleMoves()[index(3, 4)]->isHidden());
    b.possibleMoveTapped(b.possibleMoves()[index(3, 4)].get());
    awaitRecords(a, 2);
    EXPECT_TRUE(a.checkersW()[index(4, 1)]->isHidden());  // e7 here
    EXPECT_FALSE(a.checkersW()[index(4, 3)]->isHidden());
    EXPECT_EQ(records(b), 2u);
    EXPECT_EQ(a.judge()->Status(), StatusPlaying);
}

TEST_F(RemoteGameTest, ASurrenderEndsTheGameOnBothScreens) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    const int score = a_.center->getCountForEvent("p-alice");
    tapFirstMove(b);
    EXPECT_EQ(records(a), 1u);

    // The undo command of a running remote game opens the surrender dialog and stops the clocks.
    b.undoTapped();
    auto dialog = std::dynamic_pointer_cast<SurrenderDialog>(b.activeDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(b.paused());
    dialog->button1Tapped();
    EXPECT_EQ(b.judge()->Status(), StatusOver);
    EXPECT_TRUE(b.wasGameEnd());

    ASSERT_TRUE(pump([&] { return a.judge()->Status() == StatusOver && a.activeDialog() != nullptr; }));
    EXPECT_TRUE(a.wasGameEnd());
    EXPECT_EQ(records(a), 2u);
    EXPECT_EQ(a.judge()->History()->LastMove()->Type(), MoveTypeSurrender);
    auto box = std::dynamic_pointer_cast<MessageBox>(a.activeDialog());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textLabel()->text(), Bundle::localizedString("Opponent Surrenders"));
    // Two records make no counted win.
    EXPECT_EQ(a_.center->getCountForEvent("p-alice"), score);
}

std::string shownText(MainViewController& s) {
    auto box = std::dynamic_pointer_cast<MessageBox>(s.activeDialog());
    return box && box->textLabel() ? box->textLabel()->text() : "";
}

TEST_F(RemoteGameTest, TheMatingMoveReachesTheOtherScreenAndEndsItsGame) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    // Fool's mate; the second screen sees the board turned, so black's e7 is its (3, 6).
    const auto move = [&](MainViewController& s, int fx, int fy, int tx, int ty, MainViewController& other) {
        ASSERT_TRUE(s.judge()->PerformMoveFrom(MakeBoardPosition(fx, fy), MakeBoardPosition(tx, ty)));
        awaitRecords(other, records(s));
    };
    move(a, 5, 6, 5, 5, b);  // f2-f3
    move(b, 3, 6, 3, 4, a);  // e7-e5
    move(a, 6, 6, 6, 4, b);  // g2-g4
    move(b, 4, 7, 0, 3, a);  // Qd8-h4 mate
    ASSERT_TRUE(pump([&] { return a.wasGameEnd() && b.wasGameEnd(); }));
    EXPECT_EQ(a.judge()->Status(), StatusOver);
    EXPECT_EQ(shownText(a), Bundle::localizedString("Opponent won"));
    EXPECT_EQ(shownText(b), Bundle::localizedString("You won!"));
}

TEST_F(RemoteGameTest, UndoAfterTheEndAsksForARematchThatStartsNewGamesOnBothScreens) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    a.endGameTapped();
    a.surrenderTapped();
    ASSERT_TRUE(pump([&] { return b.judge()->Status() == StatusOver; }));
    auto oldA = a.judge();
    auto oldB = b.judge();
    a_.center->setCurrentStoredPlayerID("p-alice");
    a_.center->setCurrentStoredOpponentID("q-bob");
    b.dismissActiveDialog();
    backend_.runFor(1.0);

    a.undoTapped();
    // The board hides behind an unseen new-game dialog until the rematch starts.
    ASSERT_NE(a.activeDialog(), nullptr);
    EXPECT_EQ(a.activeDialog()->className(), "NewGameDialog");
    EXPECT_EQ(a.activeDialog()->alpha(), 0);
    ASSERT_TRUE(pump([&] {
        return a.judge() != oldA && b.judge() != oldB && remoteGame(a) && remoteGame(b) && !a.activeDialog() &&
               !b.activeDialog();
    }));
    EXPECT_EQ(a.judge()->Status(), StatusPlaying);
    EXPECT_EQ(records(a), 0u);
    EXPECT_EQ(a.checkerColorNo() + b.checkerColorNo(), 3);
}

// A remote game on the first screen replayed to `plies` quiet moves, white (the local side) first.
void replayRemoteGame(MainViewController& s, int plies) {
    static const char* const kPlies[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3",
                                         "g8f6", "d2d3", "d7d6", "h2h3", "h7h6", "a2a3", "a7a6",
                                         "b1d2", "c8e6", "c4b3", "d8d7", "d1e2", "d7e7", "e2d1"};
    std::string moves;
    for (int i = 0; i < plies; ++i) {
        const std::string p = kPlies[i];
        moves += std::string(moves.empty() ? "" : " ") + (i % 2 ? "B[" : "W[") + p.substr(0, 2) + ">" + p.substr(2) + "]";
    }
    s.applyGameStartWithMode(GameModeRemote, 1);
    s.startGameWithComputer(false, true, moves);
    ASSERT_EQ(s.judge()->History()->Count(), static_cast<size_t>(plies));
}


TEST_F(RemoteGameTest, OpponentsSurrenderCountsAWinOnlyAfterTwentyRecords) {
    auto& a = screen();
    for (int plies : {20, 21}) {
        replayRemoteGame(a, plies);
        const int score = a_.center->getCountForEvent("p-alice");
        a.presentRemoteSurrender();
        EXPECT_EQ(a.judge()->Status(), StatusOver) << plies;
        EXPECT_TRUE(a.wasGameEnd());
        EXPECT_EQ(shownText(a), Bundle::localizedString("Opponent Surrenders"));
        EXPECT_EQ(a_.center->getCountForEvent("p-alice") - score, plies > 20 ? 100 : 0) << plies;
        backend_.runFor(2.0);
    }
}

TEST_F(RemoteGameTest, DisconnectionEndsTheGameOnceAndChessPredictsNoWin) {
    auto& a = screen();
    replayRemoteGame(a, 21);  // the opponent is to move
    backend_.runFor(3.0);
    const double waited = a.judge()->Duration2();
    const int score = a_.center->getCountForEvent("p-alice");
    a.presentRemoteDisconnected();
    EXPECT_EQ(a.judge()->Status(), StatusOver);
    // The clocks stop where they stand.
    backend_.runFor(2.0);
    EXPECT_GE(waited, 3.0);
    EXPECT_DOUBLE_EQ(a.judge()->Duration2(), waited);
    EXPECT_TRUE(a.wasGameEnd());
    EXPECT_EQ(shownText(a), Bundle::localizedString("Opponent Disconnected"));
    auto box = a.activeDialog();
    a.presentRemoteDisconnected();
    EXPECT_EQ(a.activeDialog(), box);
    EXPECT_EQ(a_.center->getCountForEvent("p-alice"), score);
    // Outside a remote game a forced undo and a win report do nothing.
    a.applyGameStartWithMode(GameModeTwoPlayers, 1);
    a.reportWin();
    a.makeForcedUndo(1, "W[e2>e4]");
    EXPECT_FALSE(a.undoInProgress());
    EXPECT_EQ(a_.center->getCountForEvent("p-alice"), score);
}

// The match may outlive its game: a lost connection leaves a game of another mode alone.
TEST_F(RemoteGameTest, DisconnectionEndsOnlyATwoDeviceGame) {
    auto& a = screen();
    for (int mode : {GameModeComputer, GameModeTwoPlayers}) {
        SCOPED_TRACE(mode);
        a.applyGameStartWithMode(mode, 1);
        backend_.runFor(1.0);
        a.presentRemoteDisconnected();
        backend_.runFor(1.0);
        EXPECT_EQ(a.judge()->Status(), StatusPlaying);
        EXPECT_FALSE(a.wasGameEnd());
        EXPECT_EQ(a.activeDialog(), nullptr);
    }
}

// The other device gives up and a new game takes the screen before the main loop hands the
// surrender on: the new game goes on, and the surrender is dropped with one line.
TEST_F(RemoteGameTest, OpponentsSurrenderEndsOnlyTheGameItWasSentFor) {
    connect();
    auto& a = screen();
    tapFirstMove(*other_);
    auto remote = std::dynamic_pointer_cast<RemotePlayer>(a.judge()->SecondPlayer());
    ASSERT_NE(remote, nullptr);
    LogCapture log;
    // Its history: our d2-d4 as it sees it, then its surrender.
    remote->remoteMoveReceivedInternal("B[e7>e5] W[a8.a8]");
    ASSERT_EQ(a.judge()->Status(), StatusOver);
    a.startRemoteGameWithTurn(1);
    backend_.runFor(1.0);
    EXPECT_EQ(a.judge()->Status(), StatusPlaying);
    EXPECT_EQ(records(a), 0u);
    EXPECT_FALSE(a.wasGameEnd());
    EXPECT_NE(shownText(a), Bundle::localizedString("Opponent Surrenders"));
    EXPECT_TRUE(log.contains("Opponent's surrender for a game no longer on screen dropped"));
}

// A lost connection is no result either device gave: the record keeps the game as its last step
// left it, and the next save (here the application leaving the foreground) stores it as over.
TEST_F(RemoteGameTest, DisconnectionLeavesTheRecordToTheNextSave) {
    auto& a = screen();
    replayRemoteGame(a, 21);
    backend_.runFor(1.0);
    ASSERT_TRUE(a.savedGameState());
    const GameStateValues before = a.savedGameState()->values();
    a.presentRemoteDisconnected();
    EXPECT_TRUE(a.wasGameEnd());
    EXPECT_EQ(a.savedGameState()->values(), before);
    delegate_->willResignActive();
    EXPECT_EQ(a.savedGameState()->values().gameState, kStoredStateOver);
    EXPECT_EQ(a.savedGameState()->values().gameStartedAndEnded, true);
}

TEST_F(RemoteGameTest, SurrenderThatCrossesAMoveEndsTheGameOnBothScreensWithOneResult) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    tapFirstMove(b);
    // The other screen answers, and this one gives up before the answer has left the main loop.
    ASSERT_TRUE(b.judge()->PerformMoveFrom(MakeBoardPosition(3, 6), MakeBoardPosition(3, 4)));
    a.endGameTapped();
    a.surrenderTapped();
    ASSERT_TRUE(pump([&] { return b.judge()->Status() == StatusOver && b.activeDialog() != nullptr; }));
    EXPECT_TRUE(b.wasGameEnd());
    EXPECT_EQ(shownText(b), Bundle::localizedString("Opponent Surrenders"));
    EXPECT_EQ(a.judge()->Result(), ResultBlackWon) << "this screen's player has lost";
    EXPECT_EQ(b.judge()->Result(), ResultWhiteWon) << "the other screen's player has won";
    EXPECT_EQ(records(b), 3u) << "its answer stays, the surrender follows it";
}

TEST_F(RemoteGameTest, ForcedUndoTakesBackOnlyTheNamedLastRecordOfARunningGame) {
    auto& a = screen();
    replayRemoteGame(a, 3);
    const auto tryUndo = [&](size_t count, const std::string& record) {
        a.makeForcedUndo(count, record);
        EXPECT_TRUE(pump([&] { return !a.undoInProgress(); }));
    };
    tryUndo(3, "B[e7>e5]");  // a local move came after it
    tryUndo(2, "W[g1>f3]");
    EXPECT_EQ(records(a), 3u);
    tryUndo(3, "W[g1>f3]");
    EXPECT_EQ(a.judge()->History()->ToString(), "W[e2>e4] B[e7>e5]");
    // Once the game is over nothing is taken back.
    a.presentRemoteDisconnected();
    tryUndo(2, "B[e7>e5]");
    EXPECT_EQ(records(a), 2u);
    EXPECT_EQ(a.judge()->Status(), StatusOver);
}

// The link applies nothing more until the screen lets go of the forced undo's hold: once the undo
// has been shown to its end, or at once when it is dropped.
TEST_F(RemoteGameTest, ForcedUndoHoldsTheLinkUntilTheUndoHasEnded) {
    auto& a = screen();
    replayRemoteGame(a, 3);
    const auto judge = a.judge();
    std::atomic<size_t> recordsWhenLetGo{0};
    std::atomic<bool> undoRunningWhenLetGo{true}, letGo{false};
    a.makeForcedUndo(3, "W[g1>f3]", std::shared_ptr<void>(nullptr, [&](void*) {
                         recordsWhenLetGo = judge->History()->Count();
                         undoRunningWhenLetGo = a.undoInProgress();
                         letGo = true;
                     }));
    ASSERT_TRUE(pump([&] { return letGo.load(); }));
    EXPECT_EQ(recordsWhenLetGo, 2u);
    EXPECT_FALSE(undoRunningWhenLetGo);
    bool dropped = false;
    a.makeForcedUndo(3, "W[g1>f3]", std::shared_ptr<void>(nullptr, [&](void*) { dropped = true; }));
    EXPECT_TRUE(dropped) << "no longer the last record";
}

TEST_F(RemoteGameTest, SurrenderOnTheOpponentsTurnCountsForTheSideThatGaveUpAndReplaysSo) {
    connect();
    auto& a = screen();
    auto& b = *other_;
    tapFirstMove(b);
    // The other screen is to move when this one gives up.
    a.endGameTapped();
    a.surrenderTapped();
    EXPECT_EQ(a.judge()->Result(), ResultBlackWon) << "side 0, this screen's player, has lost";
    ASSERT_TRUE(pump([&] { return b.judge()->Status() == StatusOver && b.activeDialog() != nullptr; }));
    EXPECT_EQ(b.judge()->Result(), ResultWhiteWon) << "the other screen's player has won";
    EXPECT_EQ(shownText(b), Bundle::localizedString("Opponent Surrenders"));

    const std::string stored = a.judge()->History()->ToString();
    EXPECT_EQ(stored, "W[d2>d4] W[a8.a8]");
    a_.center->currentMatch()->disconnect();
    a.applyGameStartWithMode(GameModeRemote, 1);
    a.startGameWithComputer(false, true, stored);
    EXPECT_EQ(a.judge()->Result(), ResultBlackWon) << "the stored game replays to the same result";
}

}  // namespace
