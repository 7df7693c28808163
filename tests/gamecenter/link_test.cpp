// Two links in one process meet over loopback, settle who moves first and play a game whose
// histories travel between them with squares turned.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/gamekit/Rendezvous.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

namespace {

using gctest::Device;
using gctest::pumpUntil;

BoardPosition sq(const char* name) { return MakeBoardPosition(name[0] - 'a', '8' - name[1]); }

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::markMainThread();
        platform::Matchmaker::setWaitLimit(20.0);
    }
    void TearDown() override {
        for (Device* d : {&p, &a}) {
            if (auto m = d->center->currentMatch()) m->disconnect();
            d->player->unregisterAllListeners();
        }
        EXPECT_TRUE(platform::waitForThreads(10.0));
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().clear();
    }

    // Both signed in and joined, p moving first; p has played e2-e4 and a has applied it.
    void startGameWithFirstMove() {
        p.signIn();
        a.signIn();
        gctest::connect(p, a, 1);
        p.startGame(true);
        a.startGame(false);
        ASSERT_TRUE(p.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        ASSERT_TRUE(pumpUntil([&] { return a.judge->History()->Count() == 1; }));
    }

    platform::ScopedVirtualClock clock;
    gctest::TempRoot root;
    // "p-..." sorts before "q-...": when both propose at once, p stays the proposer.
    Device p{root, "p-alice"};
    Device a{root, "q-bob"};
};

TEST_F(LinkTest, TwoLinksMeetThroughMatchmakingAndAgreeWhoStarts) {
    p.signIn();
    a.signIn();
    platform::LogCapture log;
    // Both look for a game at once; each finds the other and proposes.
    p.center->startNewGameWithTurn(1);
    a.center->startNewGameWithTurn(1);
    ASSERT_EQ(p.presenter->presented.size(), 1u);
    ASSERT_TRUE(pumpUntil([&] {
        return p.screen.called("presentSelection") && a.screen.called("startRemoteInvitedGameWithTurn:2");
    }));
    EXPECT_TRUE(log.contains("Hanshake problem detected"));
    EXPECT_TRUE(log.contains("First-hand player ignoring redundant invite"));
    EXPECT_TRUE(log.contains("Second-hand player changing to be second"));

    // p moves first; a, which proposed too, ends as the side moving second.
    EXPECT_EQ(p.screen.calls, (std::vector<std::string>{"startRemoteGameWithTurn:1", "cleanSelection", "startAnimating",
                                                        "presentSelection", "stopAnimating"}));
    EXPECT_EQ(a.screen.calls.back(), "startRemoteInvitedGameWithTurn:2");
    EXPECT_FALSE(a.screen.called("startRemoteInvitedGameWithTurn:1"));
    EXPECT_EQ(p.center->lastSentData(), "X[NGTP1]");
    EXPECT_EQ(a.center->lastSentData(), "X[NGTA1]");
    for (Device* d : {&p, &a}) {
        EXPECT_TRUE(d->center->isConnectedToGame());
        EXPECT_GE(d->presenter->dismissed, 1) << "the matchmaking screen is closed";
    }
    platform::RunLoop::main().runFor(0.2);
    ASSERT_TRUE(p.center->currentOpponent());
    EXPECT_EQ(p.center->currentOpponent()->playerID, "q-bob");
    EXPECT_EQ(a.center->getCurrentStoredOpponentID(), "p-alice");
}

TEST_F(LinkTest, HistoryTravelsBothWaysWithSquaresTurned) {
    startGameWithFirstMove();
    EXPECT_EQ(a.history(), "B[d7>d5]") << "e2 on the other device is d7 here";
    EXPECT_EQ(a.fen(), p.fen());

    ASSERT_TRUE(a.judge->PerformMoveFrom(sq("d2"), sq("d4")));
    ASSERT_TRUE(pumpUntil([&] { return p.judge->History()->Count() == 2; }));
    EXPECT_EQ(p.history(), "W[e2>e4] B[e7>e5]");
    EXPECT_EQ(p.fen(), a.fen());
    EXPECT_EQ(a.center->lastSentData(), "B[d7>d5] W[d2>d4]");
}

TEST_F(LinkTest, DrawPropositionAndRejectionReachTheOtherScreen) {
    startGameWithFirstMove();

    p.remote->sendProposeDraw();
    ASSERT_TRUE(pumpUntil([&] { return a.screen.called("handleDrawPoposition"); }));
    EXPECT_EQ(p.center->lastSentData(), "X[EGDP1] W[e2>e4]");
    EXPECT_EQ(a.judge->History()->Count(), 1u) << "the history behind a proposition is not applied";
    a.remote->sendDeclineDraw();
    ASSERT_TRUE(pumpUntil([&] { return p.screen.called("handleDrawRejection"); }));
    EXPECT_EQ(a.center->lastSentData(), "X[EGDR1] B[d7>d5]");
}

TEST_F(LinkTest, OpponentLeavingEndsTheGameOnceAndOtherMatchesAreClosed) {
    p.signIn();
    a.signIn();
    gctest::connect(p, a, 1);
    const auto stray = std::make_unique<gctest::RawPeer>(p, "stranger");
    close(stray->fd);
    ASSERT_TRUE(pumpUntil([&] { return !stray->match->isConnected(); }));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(p.screen.called("presentRemoteDisconnected")) << "another match leaving does not end the game";
    EXPECT_EQ(p.center->matchState(), platform::PlayerStateConnected);

    a.center->currentMatch()->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return p.screen.called("presentRemoteDisconnected"); }));
    EXPECT_EQ(p.center->matchState(), platform::PlayerStateDisconnected);
    EXPECT_FALSE(p.center->isConnectedToGame());
    platform::RunLoop::main().runFor(1.0);
    EXPECT_EQ(std::count(p.screen.calls.begin(), p.screen.calls.end(), "presentRemoteDisconnected"), 1);
    stray->fd = -1;
}

TEST_F(LinkTest, RematchOverTheConnectedMatchFlipsTheOtherBoard) {
    p.signIn();
    a.signIn();
    gctest::connect(p, a, 1);
    const auto starts = [&] {
        return std::count(a.screen.calls.begin(), a.screen.calls.end(), "startRemoteInvitedGameWithTurn:2");
    };
    ASSERT_EQ(starts(), 1);
    p.center->rematchWithTurn(2);
    ASSERT_TRUE(pumpUntil([&] { return a.screen.called("flipBoard"); }));
    EXPECT_EQ(p.center->lastSentData(), "X[NGTP1] X[NGRP1]") << "the stored start turn is proposed again";
    EXPECT_EQ(starts(), 1) << "the flipped side starts a second later";
    platform::RunLoop::main().runFor(1.0);
    EXPECT_EQ(starts(), 2);
    EXPECT_FALSE(p.screen.called("dismissActiveDialog"));
    platform::RunLoop::main().runFor(1.0);
    EXPECT_TRUE(p.screen.called("dismissActiveDialog"));
}

TEST_F(LinkTest, RematchInvitationReachesTheLastOpponentOverLoopback) {
    platform::PlayerDirectory::remember({"q-bob", "q-bob"});
    p.center->setCurrentStoredPlayerID("p-alice");
    p.center->setCurrentStoredOpponentID("q-bob");
    p.signIn();
    a.signIn();
    platform::RunLoop::main().runFor(0.2);
    ASSERT_TRUE(p.center->canRematch());
    ASSERT_TRUE(p.center->currentOpponent()) << "the stored opponent is loaded after sign-in";

    p.center->rematchWithTurn(1);
    const auto invitation = platform::Rendezvous::invitePath("q-bob");
    ASSERT_TRUE(pumpUntil([&] { return platform::Rendezvous::read(invitation).has_value(); }));
    // The invited copy looks for invitations once a second.
    platform::RunLoop::main().runFor(1.0);
    ASSERT_TRUE(a.screen.called("flipBoard"));
    ASSERT_TRUE(pumpUntil([&] {
        return p.screen.called("presentSelection") && a.screen.called("startRemoteInvitedGameWithTurn:2");
    }));
    EXPECT_EQ(a.screen.calls.front(), "flipBoard");
    EXPECT_FALSE(a.screen.called("startRemoteGameWithTurn:1")) << "the invited side does not propose";
    EXPECT_GE(a.presenter->dismissed, 1) << "its matchmaking screen closes when the proposal arrives";
    EXPECT_TRUE(p.center->isConnectedToGame());
}

TEST_F(LinkTest, MatingMoveTravelsOnceTheGameEndIsNotified) {
    startGameWithFirstMove();
    // Scholar's mate; a names black's moves in its own, turned frame.
    const auto play = [&](Device& mover, Device& other, const char* from, const char* to) {
        const size_t count = other.judge->History()->Count();
        ASSERT_TRUE(mover.judge->PerformMoveFrom(sq(from), sq(to))) << from << to;
        ASSERT_TRUE(pumpUntil([&] { return other.judge->History()->Count() == count + 1; })) << from << to;
    };
    play(a, p, "d2", "d4");
    play(p, a, "f1", "c4");
    play(a, p, "g1", "f3");
    play(p, a, "d1", "h5");
    play(a, p, "b1", "c3");
    ASSERT_TRUE(p.judge->PerformMoveFrom(sq("h5"), sq("f7")));
    EXPECT_EQ(p.judge->Status(), StatusOver);
    // The judge tells no player that the game ended, so the mating move stays here until the end
    // is passed on to the remote player.
    EXPECT_FALSE(pumpUntil([&] { return a.judge->History()->Count() == 7; }, 0.2));
    p.remote->NotifyAboutGameEnd();
    // The judge records the move before it judges the result: the end is known only once the
    // remote player has done with the message, not as soon as the move shows in the history.
    ASSERT_TRUE(pumpUntil([&] { return a.judge->History()->Count() == 7 && !a.remote->isApplying(); }));
    EXPECT_EQ(a.judge->Status(), StatusOver);
    EXPECT_EQ(a.judge->Result(), ResultBlackWon) << "the remote side, white, has won";
    EXPECT_EQ(a.fen(), p.fen());
}

// p gives up while a's answer is still on its way: a ends the game with p's surrender too, and
// both keep the result in which p's player lost.
TEST_F(LinkTest, SurrenderThatCrossesAMoveEndsTheGameOnBothDevices) {
    startGameWithFirstMove();
    ASSERT_TRUE(a.judge->PerformMoveFrom(sq("d2"), sq("d4")));
    // The move is sent from the main loop, which has not run yet.
    p.judge->DeclareSurrender(p.local->MyCheckerType());
    p.remote->NotifyAboutGameEnd();
    ASSERT_TRUE(pumpUntil([&] { return a.screen.calls.back() == "presentRemoteSurrender"; }));
    // p refuses a's move behind its surrender and asks for it again; nothing more follows.
    platform::RunLoop::main().runFor(2.0);
    ASSERT_TRUE(pumpUntil([&] { return !p.remote->isApplying() && !a.remote->isApplying(); }));
    EXPECT_EQ(p.history(), "W[e2>e4] W[a8.a8]");
    EXPECT_EQ(p.judge->Result(), ResultBlackWon) << "p's player, side 0 there, gave up";
    EXPECT_EQ(a.history(), "B[d7>d5] W[d2>d4] B[a8.a8]") << "a keeps its move the surrender crossed";
    EXPECT_EQ(a.judge->Result(), ResultWhiteWon) << "a's player, side 0 here, has won";
    EXPECT_EQ(std::count(a.screen.calls.begin(), a.screen.calls.end(), "presentRemoteSurrender"), 1);
}

// Two honest copies: a promotion, a draw that a declines and then one it accepts, and a second
// game that ends with a surrender.
TEST_F(LinkTest, HonestCopiesPlayAPromotionADrawAndASurrender) {
    startGameWithFirstMove();
    const auto play = [&](Device& mover, Device& other, const char* from, const char* to) {
        const size_t count = other.judge->History()->Count();
        ASSERT_TRUE(mover.judge->PerformMoveFrom(sq(from), sq(to))) << from << to;
        ASSERT_TRUE(pumpUntil([&] { return other.judge->History()->Count() == count + 1 && !other.remote->isApplying(); }))
            << from << to;
    };
    // 1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 e6 5. bxa8=N; a names black's moves in its frame.
    play(a, p, "e2", "e4");
    play(p, a, "e4", "d5");
    play(a, p, "f2", "f3");
    play(p, a, "d5", "c6");
    play(a, p, "b1", "c3");
    play(p, a, "c6", "b7");
    play(a, p, "d2", "d3");
    p.judge->setUpgradeFigureType(FigureKnight);
    play(p, a, "b7", "a8");
    EXPECT_EQ(p.history(), "W[e2>e4] B[d7>d5] W[e4xd5] B[c7>c6] W[d5xc6] B[g8>f6] W[c6xb7] B[e7>e6] W[b7na8]");
    EXPECT_EQ(a.fen(), p.fen());

    p.remote->sendProposeDraw();
    ASSERT_TRUE(pumpUntil([&] { return a.screen.called("handleDrawPoposition"); }));
    a.remote->sendDeclineDraw();
    ASSERT_TRUE(pumpUntil([&] { return p.screen.called("handleDrawRejection"); }));
    play(a, p, "a2", "a3");
    p.remote->sendProposeDraw();
    ASSERT_TRUE(pumpUntil([&] { return a.screen.calls.back() == "handleDrawPoposition"; }));
    a.judge->DeclareWithdraw();
    a.remote->NotifyAboutGameEnd();
    ASSERT_TRUE(pumpUntil([&] { return p.screen.calls.back() == "presentRemoteDraw"; }));
    EXPECT_EQ(p.judge->Result(), ResultDraw);
    EXPECT_EQ(a.judge->Result(), ResultDraw);

    p.startGame(true);
    a.startGame(false);
    play(p, a, "d2", "d4");
    a.judge->DeclareSurrender(a.local->MyCheckerType());
    a.remote->NotifyAboutGameEnd();
    ASSERT_TRUE(pumpUntil([&] { return p.screen.calls.back() == "presentRemoteSurrender"; }));
    EXPECT_EQ(p.judge->Result(), ResultWhiteWon);
    EXPECT_EQ(a.judge->Result(), ResultBlackWon);
}

}  // namespace
