// The remote player applies what the other device sends: only the new part, squares turned, the
// special records, refused and broken move strings, and messages in the order they came.
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/CheckersGameJudgeDelegate.h"
#include "core/MoveRecord.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

namespace {

using gctest::Device;

BoardPosition sq(const char* name) { return MakeBoardPosition(name[0] - 'a', '8' - name[1]); }

class RemotePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::RunLoop::markMainThread(); }
    void TearDown() override {
        EXPECT_TRUE(platform::waitForThreads(10.0));
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().clear();
    }
    void settle() {
        ASSERT_TRUE(platform::waitForThreads(10.0));
        platform::RunLoop::main().runUntilIdle();
    }

    platform::ScopedVirtualClock clock;
    gctest::TempRoot root;
    Device d{root, "me"};
};

TEST_F(RemotePlayerTest, SquaresAreTurnedIntoThisDevicesFrame) {
    // A square named in the other device's frame, in this device's frame.
    const auto turned = [](char file, char rank) {
        const auto square = ParseSquare(file, rank);
        return square ? TurnedSquare(*square) : NoPosition;
    };
    EXPECT_EQ(turned('e', '2'), MakeBoardPosition(3, 1)) << "e2 there is d7 here";
    EXPECT_EQ(turned('a', '1'), sq("h8"));
    EXPECT_EQ(turned('h', '8'), sq("a1"));
    EXPECT_EQ(turned('i', '2'), NoPosition);
    EXPECT_EQ(turned('e', '9'), NoPosition);
}

TEST_F(RemotePlayerTest, OnlyTheNewPartOfTheHistoryIsApplied) {
    d.startGame(true);
    ASSERT_TRUE(d.judge->PerformMoveFrom(sq("e2"), sq("e4")));
    // The other device's history: our move as it sees it, then its own.
    d.remote->remoteMoveReceivedInternal("B[d7>d5] W[e2>e4]");
    EXPECT_EQ(d.history(), "W[e2>e4] B[d7>d5]");
    EXPECT_EQ(d.judge->TurnCheckerType(), 0);

    d.remote->remoteMoveReceivedInternal("B[d7>d5] W[e2>e4]");
    EXPECT_EQ(d.history(), "W[e2>e4] B[d7>d5]") << "a history of the same length brings nothing new";
    settle();
    EXPECT_TRUE(d.screen.calls.empty());

    d.center->registerDelegate(&d.screen);
    d.remote->remoteMoveReceivedInternal("B[d7>d5]");
    settle();
    EXPECT_EQ(d.screen.calls, std::vector<std::string>{"makeForcedUndo"}) << "the other device took a move back";
    EXPECT_EQ(d.history(), "W[e2>e4] B[d7>d5]");
}

TEST_F(RemotePlayerTest, DrawAndSurrenderRecordsEndTheGame) {
    struct Row {
        const char* record;
        int result;
        const char* call;
    };
    // After our e2-e4 the remote side is to move; a surrender is its own.
    for (const Row& r : {Row{"W[a8=a8]", ResultDraw, "presentRemoteDraw"},
                         Row{"W[a8.a8]", ResultWhiteWon, "presentRemoteSurrender"}}) {
        SCOPED_TRACE(r.record);
        Device device{root, std::string("me-") + r.call};
        device.center->registerDelegate(&device.screen);
        device.startGame(true);
        ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        device.remote->sendProposeDraw();  // a draw record accepts it
        device.remote->remoteMoveReceivedInternal(std::string("B[d7>d5] ") + r.record);
        settle();
        EXPECT_EQ(device.judge->Status(), StatusOver);
        EXPECT_EQ(device.judge->Result(), r.result);
        EXPECT_EQ(device.screen.calls, std::vector<std::string>{r.call});
    }
}

// The link and the remote player read one record of our offer: once the rejection is taken in, a
// draw record is refused, even before the screen has heard of the rejection.
TEST_F(RemotePlayerTest, DrawRecordAfterTheRejectionIsRefusedAtOnce) {
    d.signIn();
    d.startGame(true);
    gctest::RawPeer peer(d);
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    ASSERT_TRUE(d.judge->PerformMoveFrom(sq("e2"), sq("e4")));
    d.remote->sendProposeDraw();
    ASSERT_TRUE(d.center->isDrawProposalPending());
    d.screen.calls.clear();
    d.center->receivedMoveForMatch(peer.match, "X[EGDR1] B[d7>d5]");
    EXPECT_FALSE(d.center->isDrawProposalPending());
    platform::LogCapture log;
    d.remote->remoteMoveReceivedInternal("B[d7>d5] W[a8=a8]");
    EXPECT_TRUE(log.contains("Draw record without a proposal of ours refused"));
    EXPECT_EQ(d.judge->Status(), StatusPlaying);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(d.screen.calls, std::vector<std::string>{"handleDrawRejection"});
}

TEST_F(RemotePlayerTest, BrokenOrRefusedRecordStopsTheMessageAndAsksForARepeat) {
    struct Row {
        const char* received;
        const char* logLine;
        const char* history;  // afterwards; the local player begins with nothing played
    };
    // The remote side is black here; "W[...]" from the other device names a black move.
    for (const Row& r : {Row{"W[e2>e4 W[e2>e5] W[e2>e4]", "Malformed history refused", ""},
                         Row{"W[e2>e5]", "Move for the local player's side refused", ""},
                         Row{"B[d7>d5]", "Move for the local player's side refused", ""},
                         Row{"W[a2>a4] W[e2>e5]", "Received history disagrees with this game; refused", "W[e2>e4]"},
                         Row{"B[d7>d5] W[e2>e5] W[a8=a8]", "Judge perform move failed", "W[e2>e4]"}}) {
        SCOPED_TRACE(r.received);
        Device device{root, "me-" + std::to_string(std::strlen(r.received))};
        device.signIn();
        device.startGame(true);
        gctest::RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        if (*r.history) {
            ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
            ASSERT_TRUE(gctest::pumpUntil([&] { return device.center->lastSentData() == r.history; }));
            EXPECT_EQ(peer.next(), r.history);
        }
        platform::LogCapture log;
        device.remote->remoteMoveReceivedInternal(r.received);
        EXPECT_TRUE(log.contains(r.logLine));
        EXPECT_EQ(device.history(), r.history);
        EXPECT_EQ(device.judge->Status(), StatusPlaying) << "the draw behind a refused record is not applied";
        platform::RunLoop::main().runFor(0.2);
        EXPECT_EQ(peer.next(), "X[DRP11]");
        EXPECT_NE(device.center->lastSentData(), "X[DRP11]") << "a repeat request is never repeated itself";
        // The same text again is logged, but not asked for again.
        device.remote->remoteMoveReceivedInternal(r.received);
        platform::RunLoop::main().runFor(1.5);
        EXPECT_EQ(peer.next(100), std::nullopt);
    }
}

TEST_F(RemotePlayerTest, RecordsOfOneMessageComeApartAndNothingIsSentBackInBetween) {
    d.signIn();
    d.startGame(false);
    gctest::RawPeer peer(d);
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    ASSERT_EQ(d.center->currentMatch(), peer.match);
    d.remote->sendProposeDraw();
    EXPECT_EQ(peer.next(), "X[EGDP1]");
    const double before = clock->now();
    d.remote->remoteMoveReceived("W[e2>e4] W[a8=a8]");
    EXPECT_NEAR(clock->now() - before, 0.7, 1e-9) << "0.7 s before the second record";
    EXPECT_EQ(d.judge->Result(), ResultDraw);
    EXPECT_FALSE(d.remote->isRoutedMoveInProgress());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(peer.next(200), std::nullopt);
}

TEST_F(RemotePlayerTest, LocalMoveAfterAnAppliedOneSendsTheWholeHistory) {
    d.signIn();
    d.startGame(false);
    gctest::RawPeer peer(d);
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    d.remote->remoteMoveReceived("W[e2>e4]");
    EXPECT_EQ(d.history(), "B[d7>d5]");
    ASSERT_TRUE(d.judge->PerformMoveFrom(sq("g1"), sq("f3")));
    ASSERT_TRUE(gctest::pumpUntil([&] { return d.center->lastSentData() == d.history(); }));
    EXPECT_EQ(peer.next(), "B[d7>d5] W[g1>f3]");
}

// The local player may answer a step of the other device at once, from the report of that step,
// before the applier looks at the record the step left: the record is read where the step put it.
TEST_F(RemotePlayerTest, AnAnswerMadeAtOnceLeavesTheReceivedStepStanding) {
    struct Answering : CheckersGameJudgeDelegate {
        CheckersGameJudge* judge = nullptr;
        void MovePerformedDelegate(const std::shared_ptr<CheckerMove>&, const std::shared_ptr<CheckersGameHistory>& history,
                                   const std::shared_ptr<CheckersPlayer>&) override {
            if (history && history->Count() == 1) judge->PerformMoveFrom(sq("g1"), sq("f3"));
        }
    } answering;
    d.startGame(false);
    answering.judge = d.judge.get();
    d.judge->setAllDelegates(&answering);
    platform::LogCapture log;
    d.remote->remoteMoveReceivedInternal("W[e2>e4]");
    d.judge->setAllDelegates(nullptr);
    EXPECT_EQ(d.history(), "B[d7>d5] W[g1>f3]");
    EXPECT_FALSE(log.contains("differs"));
}

// Each report the link posts to the screen is about the game it came in: when another game has
// taken the screen before the main loop gets to it, it is dropped with one line.
TEST_F(RemotePlayerTest, ReportsReachOnlyTheGameTheyWereSentFor) {
    struct Row {
        const char* name;
        const char* call;
        bool proposeDraw;                               // this device offered a draw first
        std::function<void(Device&, gctest::RawPeer&)> arrive;  // what the other device sent
    };
    const auto applied = [](const char* history) {
        return [history](Device& device, gctest::RawPeer&) { device.remote->remoteMoveReceivedInternal(history); };
    };
    const auto sent = [](const char* text) {
        return [text](Device& device, gctest::RawPeer& peer) { device.center->receivedMoveForMatch(peer.match, text); };
    };
    // After our e2-e4 and the other device's d7-d5 (its e2-e4), as its history names them.
    const Row rows[] = {
        {"Opponent's surrender", "presentRemoteSurrender", false, applied("B[d7>d5] W[e2>e4] W[a8.a8]")},
        {"Opponent's draw", "presentRemoteDraw", true, applied("B[d7>d5] W[e2>e4] W[a8=a8]")},
        {"Forced undo of B[d7>d5]", "makeForcedUndo", false, applied("B[d7>d5]")},
        {"Draw proposition", "handleDrawPoposition", false, sent("X[EGDP1] B[d7>d5] W[e2>e4]")},
        {"Draw rejection", "handleDrawRejection", true, sent("X[EGDR1] B[d7>d5] W[e2>e4]")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Device device{root, std::string("me-") + r.call};
        device.signIn();
        gctest::RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        device.startGame(true);
        ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        device.remote->remoteMoveReceivedInternal("B[d7>d5] W[e2>e4]");
        ASSERT_EQ(device.history(), "W[e2>e4] B[d7>d5]");
        if (r.proposeDraw) device.remote->sendProposeDraw();
        device.screen.calls.clear();
        platform::LogCapture log;
        r.arrive(device, peer);
        // A new game takes the screen before the report is handed on.
        device.startGame(true);
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(device.screen.called(r.call));
        EXPECT_EQ(device.judge->Status(), StatusPlaying);
        const auto lines = log.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(r.name) + " for a game no longer on screen dropped"), 1);
    }
}

TEST_F(RemotePlayerTest, MessagesAreAppliedInTheOrderTheyCame) {
    // A draw, then a surrender of the same turn: only the first that comes counts.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Device fresh{root, "me" + std::to_string(round)};
        fresh.center->registerDelegate(&fresh.screen);
        fresh.startGame(false);
        fresh.remote->sendProposeDraw();
        fresh.remote->startApplyingRemoteMove("W[e2>e4] W[a8=a8]");
        fresh.remote->startApplyingRemoteMove("W[e2>e4] W[a8.a8]");
        settle();
        EXPECT_EQ(fresh.judge->Result(), ResultDraw);
        EXPECT_EQ(fresh.screen.calls, std::vector<std::string>{"presentRemoteDraw"});
    }
}

}  // namespace
