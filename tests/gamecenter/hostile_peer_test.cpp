// A scripted peer that holds the match token and speaks the wire format itself, against a real
// link, remote player and chess judge with a fake screen. Whatever it sends, the game goes on (or
// ends as a disconnection), the board changes only by the remote side's legal moves, and threads,
// queues and the main loop stay within their bounds.
#include <atomic>
#include <future>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

namespace {

using gctest::Device;
using gctest::pumpUntil;
using gctest::RawPeer;
using platform::RunLoop;

BoardPosition sq(const char* name) { return MakeBoardPosition(name[0] - 'a', '8' - name[1]); }

// Writes bytes as they stand, frames or not.
bool sendRaw(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

size_t countLines(const platform::LogCapture& log, const std::string& fragment) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

std::string tokens(const std::string& token, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? " " : "") + token;
    return out;
}

// A device of its own, signed in, with a peer of its own whose match is the link's (one row of a
// table); with `localBegins` its game has started.
struct OwnDevice {
    OwnDevice(const gctest::TempRoot& root, const std::string& id, std::optional<bool> localBegins = std::nullopt)
        : device(root, id) {
        device.signIn();
        peer.emplace(device);
        EXPECT_TRUE(peer->deliver("X[NGTG2]"));
        if (localBegins) device.startGame(*localBegins);
    }
    Device device;
    std::optional<RawPeer> peer;
};

class HostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::markMainThread();
        d.signIn();
    }
    void TearDown() override {
        clock->setAutoAdvance(true);
        platform::Match::setStallLimit(5.0);
        if (auto m = d.center->currentMatch()) m->disconnect();
        EXPECT_TRUE(platform::waitForThreads(10.0));
        RunLoop::main().runUntilIdle();
        RunLoop::main().clear();
    }
    // A running game against `peer`; the local player (white here) moves first unless not.
    void play(RawPeer& peer, bool localBegins) {
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        d.startGame(localBegins);
        d.screen.calls.clear();
    }
    void localMove(RawPeer& peer, const char* from, const char* to) {
        ASSERT_TRUE(d.judge->PerformMoveFrom(sq(from), sq(to)));
        ASSERT_TRUE(pumpUntil([&] { return d.center->lastSentData() == d.history(); }));
        EXPECT_EQ(peer.next(), d.history());
    }
    // Delivers a message and waits until the remote player has done with it.
    void deliverAndSettle(RawPeer& peer, const std::string& text, platform::LogCapture* log = nullptr) {
        ASSERT_TRUE(peer.deliver(text, log));
        ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
        RunLoop::main().runUntilIdle();
    }
    // What the device sent within `seconds` of virtual time.
    std::vector<std::string> sentWithin(RawPeer& peer, double seconds) {
        RunLoop::main().runFor(seconds);
        std::vector<std::string> sent;
        while (auto text = peer.next(100)) sent.push_back(*text);
        return sent;
    }
    // Waits until the link has taken in `count` more messages than `before`.
    static bool received(RawPeer& peer, size_t before, size_t count) {
        return pumpUntil([&] { return peer.match->deliveredCount() == before + count; });
    }
    int count(const std::string& call) const { return std::count(d.screen.calls.begin(), d.screen.calls.end(), call); }

    platform::ScopedVirtualClock clock;
    gctest::TempRoot root;
    Device d{root, "me"};
};

// Attacks 1 and 3: a message of 1800 records, then 40,000 move frames.
TEST_F(HostilePeerTest, FloodOfMoveMessagesKeepsThreadsAndQueuedWorkBounded) {
    RawPeer peer(d);
    play(peer, true);
    localMove(peer, "e2", "e4");
    platform::LogCapture log;
    // A whole message is refused at once: no minutes of pauses between its records.
    const double before = clock->now();
    deliverAndSettle(peer, tokens("B[d7>d5]", 1800), &log);
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_LT(clock->now() - before, 1.0);
    std::atomic<bool> done{false};
    std::thread flood([&] {
        for (int i = 0; i < 40000 && peer.send("W[e2>e4]"); ++i) {
        }
        done = true;
    });
    int threads = 0, tasks = 0;
    pumpUntil(
        [&] {
            threads = std::max(threads, platform::runningThreads());
            tasks = std::max(tasks, RunLoop::main().pendingCount());
            return done.load();
        },
        120.0);
    flood.join();
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
    RunLoop::main().runUntilIdle();
    EXPECT_LE(threads, 4) << "match reader and writer, one applier, one sender at most";
    EXPECT_LE(tasks, 16) << "no task per received frame";
    EXPECT_EQ(d.history(), "W[e2>e4]");
    EXPECT_EQ(d.judge->Status(), StatusPlaying);
}

TEST_F(HostilePeerTest, QueueOfWaitingMessagesEndsTheMatchWhenFull) {
    RawPeer peer(d);
    play(peer, false);
    clock->setAutoAdvance(false);
    // The first message holds the applier in its 0.7 s pause; the rest wait behind it.
    d.remote->startApplyingRemoteMove("W[e2>e4] W[a8=a8]");
    ASSERT_TRUE(clock->waitForSleepers(1));
    for (size_t i = 0; i < RemotePlayer::kMaxQueuedMessages; ++i) d.remote->startApplyingRemoteMove("W[e2>e4]");
    EXPECT_FALSE(d.screen.called("presentRemoteDisconnected"));
    platform::LogCapture log;
    d.remote->startApplyingRemoteMove("W[e2>e4]");
    EXPECT_TRUE(log.contains("Too many moves waiting from the opponent; match ended"));
    EXPECT_EQ(count("presentRemoteDisconnected"), 1);
    EXPECT_FALSE(peer.match->isConnected());
    clock->setAutoAdvance(true);
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
    EXPECT_EQ(d.remote->queuedMessages(), 0u);
}

// Attack 2: the peer stops reading while the device has much to send.
TEST_F(HostilePeerTest, PeerThatStopsReadingCannotFreezeTheMainLoop) {
    platform::Match::setStallLimit(0.3);
    RawPeer peer(d, "peer", 4096);
    play(peer, true);
    int ticks = 0;
    const auto timer = RunLoop::main().scheduleTimer(0.1, [&ticks] { ++ticks; });
    const std::string longHistory = tokens("W[e2>e4]", 1700);
    for (int i = 0; i < 12; ++i) d.center->sendMoveData(longHistory);
    // Far more than the peer's small buffers take: the sends returned with frames still queued,
    // so none of them waited for the peer.
    EXPECT_GT(peer.match->outgoingCount(), 0u);
    // The peer keeps asking for repeats and reads nothing; each answer queues the history again.
    for (int i = 0; i < 20 && !d.screen.called("presentRemoteDisconnected"); ++i) {
        (void)peer.send("X[DRP11]");
        RunLoop::main().runFor(0.5);
    }
    // Nothing could be written for the stall limit (real time, as the socket runs): the writer
    // ends the match.
    EXPECT_TRUE(pumpUntil([&] { return d.screen.called("presentRemoteDisconnected"); }));
    RunLoop::main().cancel(timer);
    EXPECT_TRUE(d.screen.called("presentRemoteDisconnected")) << "the match ends as a disconnection";
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(d.judge->Status(), StatusPlaying) << "the fake screen keeps the game; the real one ends it";
}

// Attack 4: records of the local player's side, on its turn or in a tail.
TEST_F(HostilePeerTest, OnlyTheRemoteSideMoves) {
    struct Row {
        const char* name;
        bool localMovesFirst;  // e2-e4 before the message
        const char* received;
        const char* history;
    };
    const Row rows[] = {
        {"our pawn on our turn", false, "B[d7>d5]", ""},
        {"their pawn on our turn", false, "W[e7>e5]", ""},
        {"their move and a tail of ours", true, "B[d7>d5] W[d2>d4] B[g8>f6]", "W[e2>e4] B[e7>e5]"},
        {"a history that is not this game", true, "B[c7>c5] W[d2>d4]", "W[e2>e4]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Device device{root, std::string("dev-") + std::to_string(&r - rows)};
        device.signIn();
        RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        device.startGame(true);
        if (r.localMovesFirst) {
            ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
            ASSERT_TRUE(pumpUntil([&] { return device.center->lastSentData() == "W[e2>e4]"; }));
            EXPECT_EQ(peer.next(), "W[e2>e4]");
        }
        ASSERT_TRUE(peer.deliver(r.received));
        ASSERT_TRUE(pumpUntil([&] { return !device.remote->isApplying(); }));
        EXPECT_EQ(device.history(), r.history);
        RunLoop::main().runFor(0.2);
        EXPECT_EQ(peer.next(), "X[DRP11]") << "a refusal asks for the history again";
        EXPECT_EQ(device.judge->Status(), StatusPlaying);
    }
}

// Attack 5: the received surrender is the remote player's, whoever is to move.
TEST_F(HostilePeerTest, ReceivedSurrenderIsStoredForTheRemoteSide) {
    RawPeer peer(d);
    play(peer, true);
    deliverAndSettle(peer, "W[a8.a8]");
    EXPECT_EQ(d.judge->Status(), StatusOver);
    EXPECT_EQ(d.judge->Result(), ResultWhiteWon) << "the local player (side 0) has won";
    EXPECT_EQ(d.history(), "B[a8.a8]") << "the record names the side that gave up";
    EXPECT_EQ(d.screen.calls, std::vector<std::string>{"presentRemoteSurrender"});
    // Nothing more counts once the game is over, draw messages included.
    deliverAndSettle(peer, "X[EGDP1] B[a8.a8]");
    deliverAndSettle(peer, "W[a8=a8]");
    EXPECT_EQ(d.judge->Result(), ResultWhiteWon);
    EXPECT_EQ(d.screen.calls, std::vector<std::string>{"presentRemoteSurrender"});
}

// Attack 6: an undo needs the other side to have taken back its own last move.
TEST_F(HostilePeerTest, ForcedUndoOnlyForTheRemoteSidesOwnLastMove) {
    RawPeer peer(d);
    play(peer, true);
    d.screen.onForcedUndo = [&](std::shared_ptr<void>) { d.judge->UndoLastRoutedMove(); };
    localMove(peer, "e2", "e4");
    deliverAndSettle(peer, "B[d7>d5] W[d2>d4]");
    localMove(peer, "g1", "f3");
    const std::string played = "W[e2>e4] B[e7>e5] W[g1>f3]";
    ASSERT_EQ(d.history(), played);
    platform::LogCapture log;
    for (const char* text : {"X[ZZZ11]", "X[NGTP9]", "B[d7>d5] W[d2>d4]", "B[d7>d5]", "B[c7>c5]"}) {
        SCOPED_TRACE(text);
        deliverAndSettle(peer, text, &log);
        EXPECT_EQ(d.history(), played);
    }
    EXPECT_TRUE(log.contains("Unknown match control ignored: X[ZZZ11]"));
    EXPECT_TRUE(log.contains("Received history behind this game; ignored"));
    EXPECT_FALSE(d.screen.called("makeForcedUndo"));

    // Their move, their undo, their other move: applied in that order.
    const std::string ours = "B[d7>d5] W[d2>d4] B[b8>c6]";
    const auto before = peer.match->deliveredCount();
    ASSERT_TRUE(peer.send(ours + " W[h2>h3]"));
    ASSERT_TRUE(peer.send(ours));
    ASSERT_TRUE(peer.send(ours + " W[a2>a3]"));
    ASSERT_TRUE(received(peer, before, 3));
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
    EXPECT_EQ(d.history(), played + " B[h7>h6]");
    EXPECT_EQ(count("makeForcedUndo"), 1);
}

// The screen undoes on a thread of its own, here held until the applier is seen waiting for it:
// the message behind the take-back waits until the undo has ended, however long that takes.
TEST_F(HostilePeerTest, ForcedUndoEndsBeforeTheNextRecordIsApplied) {
    RawPeer peer(d);
    play(peer, true);
    localMove(peer, "e2", "e4");
    deliverAndSettle(peer, "B[d7>d5] W[d2>d4]");
    localMove(peer, "g1", "f3");
    const std::string ours = "B[d7>d5] W[d2>d4] B[b8>c6]";
    const std::string played = "W[e2>e4] B[e7>e5] W[g1>f3]";
    deliverAndSettle(peer, ours + " W[h2>h3]");
    ASSERT_EQ(d.history(), played + " B[a7>a6]");

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> undone{false};
    std::atomic<size_t> recordsWhenTheUndoEnded{0};
    d.screen.onForcedUndo = [&](std::shared_ptr<void> untilDone) {
        ASSERT_TRUE(platform::startThread([&, untilDone, released] {
            d.judge->UndoLastRoutedMove();
            undone = true;
            released.wait();
            recordsWhenTheUndoEnded = d.judge->History()->Count();
        }));
    };
    // Their take-back of h3 (our a6), then their a3 (our h6) in its place.
    const auto before = peer.match->deliveredCount();
    ASSERT_TRUE(peer.send(ours));
    ASSERT_TRUE(peer.send(ours + " W[a2>a3]"));
    ASSERT_TRUE(received(peer, before, 2));
    ASSERT_TRUE(pumpUntil([&] { return undone && (d.remote->isWaitingForForcedUndo() || d.remote->queuedMessages() == 0); }));
    EXPECT_EQ(d.remote->queuedMessages(), 1u) << "the move behind the take-back waits";
    release.set_value();
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying() && recordsWhenTheUndoEnded > 0; }));
    EXPECT_EQ(recordsWhenTheUndoEnded, 3u) << "nothing was applied while the undo ran";
    EXPECT_EQ(d.history(), played + " B[h7>h6]");
    EXPECT_EQ(count("makeForcedUndo"), 1);
}

// The peer takes back its e5 while the local Nf3 reaches the main loop first: the undo names e5,
// which is no longer the last record, so nothing is taken back.
TEST_F(HostilePeerTest, ForcedUndoTakesBackOnlyTheRecordItNames) {
    RawPeer peer(d);
    play(peer, true);
    d.screen.onForcedUndo = [&](std::shared_ptr<void>) { d.judge->UndoLastRoutedMove(); };
    localMove(peer, "e2", "e4");
    deliverAndSettle(peer, "B[d7>d5] W[d2>d4]");
    platform::LogCapture log;
    // The history as the main loop hands it on, without running the loop yet.
    d.remote->startApplyingRemoteMove("B[d7>d5]");
    for (int i = 0; i < 1000 && !log.contains("Forced undo asked for B[e7>e5]"); ++i) RunLoop::main().waitForWork(0.01);
    ASSERT_TRUE(log.contains("Forced undo asked for B[e7>e5]"));
    ASSERT_TRUE(d.judge->PerformMoveFrom(sq("g1"), sq("f3")));
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(d.history(), "W[e2>e4] B[e7>e5] W[g1>f3]");
    EXPECT_TRUE(log.contains("Forced undo of B[e7>e5] dropped: no longer the last record"));
    EXPECT_FALSE(d.screen.called("makeForcedUndo"));
}

// A step is applied by its squares, but kept only when this game stores it under the tag it came
// with; otherwise it is taken back and the history refused.
TEST_F(HostilePeerTest, StepIsKeptOnlyUnderTheTagItCameWith) {
    // Plies in the peer's frame, the peer (white there) first; the peer's last step follows them.
    const std::vector<std::string> enPassant = {"e2>e4", "a7>a6", "e4>e5", "d7>d5"};
    const std::vector<std::string> promotion = {"e2>e4", "d7>d5", "e4xd5", "c7>c6", "d5xc6", "g8>f6", "c6xb7", "e7>e6"};
    struct Row {
        const char* name;
        const std::vector<std::string>& plies;
        const char* last;
        bool kept;
    };
    const std::vector<std::string> none;
    const Row rows[] = {
        {"a pawn step tagged as a promotion", none, "e2qe4", false},
        {"a plain step tagged as a capture", none, "e2xe4", false},
        {"en passant written as a step", enPassant, "e5>d6", false},
        {"en passant as this game writes it", enPassant, "e5xd6", true},
        {"a promotion to a pawn", promotion, "b7pa8", false},
        {"a promotion written as a step", promotion, "b7>a8", false},
        {"a promotion written as a capture", promotion, "b7xa8", false},
        {"a promotion as this game writes it", promotion, "b7qa8", true},
    };
    // A square of the peer's frame in this device's frame.
    const auto here = [](const std::string& ply, size_t at) {
        return std::string{static_cast<char>('a' + 'h' - ply[at]), static_cast<char>('1' + '8' - ply[at + 1])};
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Device device{root, std::string("tag-") + std::to_string(&r - rows)};
        device.signIn();
        RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        device.startGame(false);
        std::string theirs;
        for (size_t i = 0; i < r.plies.size(); ++i) {
            const std::string& ply = r.plies[i];
            theirs += (theirs.empty() ? "" : " ") + std::string(i % 2 ? "B[" : "W[") + ply + "]";
            if (i % 2 == 0) {
                ASSERT_TRUE(peer.deliver(theirs));
                ASSERT_TRUE(pumpUntil([&] { return device.judge->History()->Count() == i + 1; }));
                continue;
            }
            ASSERT_TRUE(device.judge->PerformMoveFrom(sq(here(ply, 0).c_str()), sq(here(ply, 3).c_str())));
            ASSERT_TRUE(pumpUntil([&] { return device.center->lastSentData() == device.history(); }));
            ASSERT_TRUE(peer.next());
        }
        ASSERT_TRUE(pumpUntil([&] { return !device.remote->isApplying(); }));
        const std::string fen = device.fen(), history = device.history();
        platform::LogCapture log;
        ASSERT_TRUE(peer.deliver(theirs + (theirs.empty() ? "W[" : " W[") + r.last + "]", &log));
        ASSERT_TRUE(pumpUntil([&] { return !device.remote->isApplying(); }));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(device.judge->History()->Count(), r.plies.size() + (r.kept ? 1 : 0));
        EXPECT_EQ(log.contains("Received record differs from the one this game stores; taken back and refused"), !r.kept);
        if (r.kept) continue;
        EXPECT_EQ(device.history(), history);
        EXPECT_EQ(device.fen(), fen);
        EXPECT_EQ(device.judge->TurnCheckerType(), 1) << "still the peer's turn";
        RunLoop::main().runFor(0.2);
        EXPECT_EQ(peer.next(), "X[DRP11]");
    }
}

// A draw record is the other device's acceptance of our proposal, nothing else.
TEST_F(HostilePeerTest, DrawRecordCountsOnlyWhileOurProposalIsPending) {
    struct Row {
        const char* name;
        bool propose;        // the local player proposes a draw after e2-e4
        const char* before;  // what the peer sends first, if anything
        const char* received;
        int status;
    };
    const Row rows[] = {
        {"nothing proposed, on the peer's turn", false, nullptr, "B[d7>d5] W[a8=a8]", StatusPlaying},
        {"nothing proposed, on our turn", false, "B[d7>d5] W[d2>d4]", "B[d7>d5] W[d2>d4] W[a8=a8]", StatusPlaying},
        {"our proposal declined", true, "X[EGDR1] B[d7>d5]", "B[d7>d5] W[a8=a8]", StatusPlaying},
        {"our proposal accepted", true, nullptr, "B[d7>d5] W[a8=a8]", StatusOver},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Device device{root, std::string("draw-") + std::to_string(&r - rows)};
        device.signIn();
        RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        device.startGame(true);
        ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        ASSERT_TRUE(pumpUntil([&] { return device.center->lastSentData() == "W[e2>e4]"; }));
        EXPECT_EQ(peer.next(), "W[e2>e4]");
        if (r.propose) {
            device.remote->sendProposeDraw();
            EXPECT_EQ(peer.next(), "X[EGDP1] W[e2>e4]");
        }
        if (r.before) {
            ASSERT_TRUE(peer.deliver(r.before));
        }
        ASSERT_TRUE(pumpUntil([&] { return !device.remote->isApplying(); }));
        platform::LogCapture log;
        ASSERT_TRUE(peer.deliver(r.received, &log));
        ASSERT_TRUE(pumpUntil([&] { return !device.remote->isApplying(); }));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(device.judge->Status(), r.status);
        EXPECT_EQ(device.screen.called("presentRemoteDraw"), r.status == StatusOver);
        if (r.status == StatusPlaying) {
            EXPECT_TRUE(log.contains("Draw record without a proposal of ours refused"));
            RunLoop::main().runFor(0.2);
            EXPECT_EQ(peer.next(), "X[DRP11]") << "refused like a history that disagrees";
        }
    }
}

// A surrender may stand in the place of local moves the peer had not yet received, never of the
// peer's own records.
TEST_F(HostilePeerTest, SurrenderCrossesOnlyLocalMoves) {
    RawPeer peer(d);
    play(peer, true);
    localMove(peer, "e2", "e4");
    deliverAndSettle(peer, "B[d7>d5] W[d2>d4]");
    platform::LogCapture log;
    deliverAndSettle(peer, "B[d7>d5] W[a8.a8]", &log);
    EXPECT_TRUE(log.contains("Received history disagrees with this game; refused"));
    EXPECT_EQ(d.judge->Status(), StatusPlaying);
    localMove(peer, "g1", "f3");
    deliverAndSettle(peer, "B[d7>d5] W[d2>d4] W[a8.a8]", &log);
    EXPECT_TRUE(log.contains("Surrender that crossed a local move applied"));
    EXPECT_EQ(d.history(), "W[e2>e4] B[e7>e5] W[g1>f3] B[a8.a8]");
    EXPECT_EQ(d.judge->Result(), ResultWhiteWon);
}

// A finished game is never reopened: after its mating move the peer's shorter history takes
// nothing back.
TEST_F(HostilePeerTest, NoForcedUndoOnceTheGameIsOver) {
    RawPeer peer(d);
    play(peer, true);
    d.screen.onForcedUndo = [&](std::shared_ptr<void>) { d.judge->UndoLastRoutedMove(); };
    // Fool's mate against the local player; the peer names its squares in its own frame.
    localMove(peer, "f2", "f3");
    deliverAndSettle(peer, "B[c7>c6] W[d2>d4]");
    localMove(peer, "g2", "g4");
    const std::string mated = "B[c7>c6] W[d2>d4] B[b7>b5]";
    deliverAndSettle(peer, mated + " W[e1>a5]");
    ASSERT_EQ(d.judge->Status(), StatusOver);
    const std::string played = d.history();
    ASSERT_EQ(played, "W[f2>f3] B[e7>e5] W[g2>g4] B[d8>h4]");
    platform::LogCapture log;
    deliverAndSettle(peer, mated, &log);
    deliverAndSettle(peer, mated + " W[a2>a3]", &log);
    EXPECT_TRUE(log.contains("Take-back after the end of the game ignored"));
    EXPECT_FALSE(d.screen.called("makeForcedUndo"));
    EXPECT_EQ(d.history(), played);
    EXPECT_EQ(d.judge->Status(), StatusOver);
    EXPECT_EQ(d.judge->Result(), ResultBlackWon);
}

// Attack 7: repeat requests never answer each other and are rate-limited.
TEST_F(HostilePeerTest, RepeatRequestsNeitherLoopNorFlood) {
    RawPeer peer(d);
    play(peer, true);
    localMove(peer, "e2", "e4");
    const auto before = peer.match->deliveredCount();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(peer.send("X[DRP11]"));
        ASSERT_TRUE(peer.send("X[NGTP2] X[NGRP1"));  // a length that asks for a repeat
    }
    ASSERT_TRUE(received(peer, before, 40));
    auto sent = sentWithin(peer, 0.5);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"W[e2>e4]", "X[DRP11]"})) << "one request and one answer, not forty";
    EXPECT_EQ(d.center->lastSentData(), "W[e2>e4]") << "the request is never what a repeat sends";
    // All came before the waiting ones ran, which served them all: nothing more follows.
    EXPECT_TRUE(sentWithin(peer, 2.0).empty());
    // Later the other device may ask again.
    ASSERT_TRUE(peer.deliver("X[DRP11]"));
    EXPECT_EQ(sentWithin(peer, 0.2), std::vector<std::string>{"W[e2>e4]"});
}

// Attack 8: the handshake window is a deadline that a later proposal renews.
TEST_F(HostilePeerTest, HandshakeWindowIsRenewedByALaterProposal) {
    RawPeer peer(d);
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    d.center->receivedMoveForMatch(peer.match, "X[NGSP1]", GameCenter::MessageSource::ThisDevice);
    RunLoop::main().runFor(4.0);
    d.center->receivedMoveForMatch(peer.match, "X[NGSP1]", GameCenter::MessageSource::ThisDevice);
    RunLoop::main().runFor(2.0);
    EXPECT_TRUE(d.center->gameInitiationInProgress()) << "5 s after the second proposal, not the first";
    RunLoop::main().runFor(3.1);
    EXPECT_FALSE(d.center->gameInitiationInProgress());
}

// Attack 8: a message being applied does not keep the local player's moves from being sent.
TEST_F(HostilePeerTest, LocalMoveDuringAPauseIsSent) {
    RawPeer peer(d);
    play(peer, false);
    clock->setAutoAdvance(false);
    ASSERT_TRUE(peer.send("W[e2>e4] W[a8=a8]"));
    ASSERT_TRUE(pumpUntil([&] { return clock->waitForSleepers(1, 0.001); }));
    EXPECT_FALSE(d.remote->isRoutedMoveInProgress()) << "only while a judge operation runs";
    ASSERT_TRUE(d.judge->PerformMoveFrom(sq("d2"), sq("d4")));
    ASSERT_TRUE(pumpUntil([&] { return d.center->lastSentData() == "B[d7>d5] W[d2>d4]"; }));
    EXPECT_EQ(peer.next(), "B[d7>d5] W[d2>d4]");
    clock->setAutoAdvance(true);
    ASSERT_TRUE(pumpUntil([&] { return !d.remote->isApplying(); }));
    EXPECT_EQ(d.judge->Status(), StatusPlaying) << "the draw behind the pause is out of step and refused";
}

// The proposal control is never taken from the wire, and the other device starts at most one new
// game per handshake window, however many it asks for.
TEST_F(HostilePeerTest, NewGamesFromThePeerAtMostOnePerHandshakeWindow) {
    struct Row {
        const char* name;
        const char* text;
        size_t games;  // games started by a flood within one window
    };
    const Row rows[] = {
        {"proposal control", "X[NGSP1]", 0},
        {"rematch proposal control", "X[NGSP1] X[NGRP1]", 0},
        {"empty message", "", 1},
        {"proposal", "X[NGTP1]", 1},
        {"rematch proposal", "X[NGTP2] X[NGRP1]", 1},
    };
    constexpr int kFlood = 15;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OwnDevice own(root, std::string("newgame-") + std::to_string(&r - rows), true);
        RawPeer& peer = *own.peer;
        auto& calls = own.device.screen.calls;
        calls.clear();
        const auto games = [&] {
            return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("startRemote", 0) == 0; });
        };
        // What the device sent that starts or answers a new game.
        const auto handshakes = [&](double seconds) {
            const auto sent = sentWithin(peer, seconds);
            return std::count_if(sent.begin(), sent.end(), [](const std::string& t) { return t.rfind("X[NGT", 0) == 0; });
        };
        platform::LogCapture log;
        for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(peer.deliver(r.text));
        EXPECT_EQ(handshakes(1.1), static_cast<long>(r.games));
        EXPECT_EQ(games(), static_cast<long>(r.games));
        EXPECT_EQ(countLines(log, r.games ? "New games from the opponent dropped" : "Proposal control from the opponent refused"),
                  r.games ? 1u : static_cast<size_t>(kFlood));
        // The next window takes one more.
        RunLoop::main().runFor(4.0);
        for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(peer.deliver(r.text));
        EXPECT_EQ(handshakes(1.1), static_cast<long>(r.games));
        EXPECT_EQ(games(), static_cast<long>(2 * r.games));
    }
    // A rematch follows a game that is over, however soon.
    RawPeer peer(d);
    play(peer, true);
    ASSERT_TRUE(peer.deliver("X[NGTP1]"));
    RunLoop::main().runFor(0.1);
    deliverAndSettle(peer, "W[a8.a8]");
    ASSERT_EQ(d.judge->Status(), StatusOver);
    ASSERT_TRUE(peer.deliver("X[NGTP1] X[NGRP1]"));
    EXPECT_TRUE(d.screen.called("flipBoard"));
}

// Draw offers and rejections reach the screen once for each offer, however many come.
TEST_F(HostilePeerTest, DrawFloodsReachTheScreenOncePerOffer) {
    RawPeer peer(d);
    play(peer, true);
    localMove(peer, "e2", "e4");
    constexpr int kFlood = 30;
    const auto flood = [&](const std::string& control) {
        for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(peer.deliver(control + " B[d7>d5]"));
        // A second of the clock, so that no log line is held back by the bound on them.
        RunLoop::main().runFor(1.0);
    };
    platform::LogCapture log;
    flood("X[EGDP1]");
    EXPECT_EQ(count("handleDrawPoposition"), 1) << "the offer on screen stands for all";
    flood("X[EGDR1]");
    EXPECT_EQ(count("handleDrawRejection"), 0) << "no offer of ours was made";
    EXPECT_EQ(countLines(log, "Draw messages dropped"), 1u) << "one line, not one per message";
    // Declined: the next offer is shown again.
    d.remote->sendDeclineDraw();
    EXPECT_EQ(peer.next(), "X[EGDR1] W[e2>e4]");
    flood("X[EGDP1]");
    EXPECT_EQ(count("handleDrawPoposition"), 2);
    // Answered by the draw record (accepted) or a move: the offer is gone as well; our own offer
    // is answered by one rejection.
    d.remote->sendDeclineDraw();
    EXPECT_EQ(peer.next(), "X[EGDR1] W[e2>e4]");
    d.remote->sendProposeDraw();
    EXPECT_EQ(peer.next(), "X[EGDP1] W[e2>e4]");
    EXPECT_TRUE(d.center->isDrawProposalPending());
    flood("X[EGDR1]");
    EXPECT_EQ(count("handleDrawRejection"), 1);
    EXPECT_FALSE(d.center->isDrawProposalPending());
    EXPECT_EQ(countLines(log, "Draw messages dropped"), 3u);
}

// A repeat asked for too soon after the last one is put off until a second after it, not dropped:
// a repeat that arrives damaged again is still asked for, and a request that the answer missed is
// still answered.
TEST_F(HostilePeerTest, RepeatTooSoonAfterTheLastIsDeferred) {
    struct Row {
        const char* name;
        const char* received;  // twice, 0.3 s apart
        const char* sent;      // each time, the second a second after the first
    };
    const Row rows[] = {
        {"a damaged message asks for a repeat", "X[NGTP2] X[NGRP1", "X[DRP11]"},
        {"a repeat request is answered", "X[DRP11]", "W[e2>e4]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OwnDevice own(root, std::string("repeat-") + std::to_string(&r - rows), true);
        RawPeer& peer = *own.peer;
        ASSERT_TRUE(own.device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        ASSERT_TRUE(pumpUntil([&] { return own.device.center->lastSentData() == "W[e2>e4]"; }));
        EXPECT_EQ(peer.next(), "W[e2>e4]");
        ASSERT_TRUE(peer.deliver(r.received));
        EXPECT_EQ(sentWithin(peer, 0.3), std::vector<std::string>{r.sent});
        ASSERT_TRUE(peer.deliver(r.received));
        EXPECT_TRUE(sentWithin(peer, 0.75).empty()) << "not within the second";
        EXPECT_EQ(sentWithin(peer, 0.1), std::vector<std::string>{r.sent});
        EXPECT_TRUE(sentWithin(peer, 2.0).empty());
    }
}

// A history longer than any the old bound let through is still a game; past the bound, which no
// game reaches, the match ends instead of stalling.
TEST_F(HostilePeerTest, HistoryBoundIsPastAnyRealGame) {
    RawPeer peer(d);
    d.startGame(true);
    // 1300 plies of knights going out and back, played here before the match is the game's.
    const char* const cycle[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    constexpr size_t kPlies = 1300;
    for (size_t i = 0; i < kPlies; ++i) ASSERT_TRUE(d.judge->PerformMoveFrom(sq(cycle[i % 4][0]), sq(cycle[i % 4][1])));
    const std::string game = d.history();
    d.judge->UndoLastRoutedMove();
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    std::string theirs;
    for (const auto record : SplitHistory(game))
        theirs += (theirs.empty() ? "" : " ") + MoveRecord::parse(record)->turned().toString();
    deliverAndSettle(peer, theirs);
    EXPECT_TRUE(d.history() == game) << "their last move is applied";
    EXPECT_FALSE(d.screen.called("presentRemoteDisconnected"));
    // The device can send a history as long as the bound.
    const std::string longest = tokens("W[e2>e4]", MatchProtocol::kMaxHistoryRecords);
    EXPECT_FALSE(peer.match->sendDataToAllPlayers("X[EGDP1] " + longest, platform::MatchSendDataReliable));

    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"one record past the bound", tokens("B[d7>d5]", MatchProtocol::kMaxHistoryRecords + 1)},
        {"longer than any message", tokens("B[d7>d5]", MatchProtocol::kMaxHistoryRecords + 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OwnDevice own(root, std::string("long-") + std::to_string(&r - rows), true);
        Device& device = own.device;
        RawPeer& other = *own.peer;
        platform::LogCapture log;
        ASSERT_TRUE(other.deliver(r.text));
        ASSERT_TRUE(pumpUntil([&] { return device.screen.called("presentRemoteDisconnected"); }));
        EXPECT_TRUE(log.contains(MatchProtocol::kTooLongHistory));
        EXPECT_FALSE(other.match->isConnected());
        EXPECT_EQ(device.history(), "");
    }
}

// Thousands of junk frames of each kind: the log takes a bounded number of lines a second, and one
// line with the count of the rest once that second is over.
TEST_F(HostilePeerTest, LogLinesCausedByThePeerAreRateLimited) {
    using platform::MatchWire;
    struct Row {
        const char* name;
        std::string frame;  // raw bytes the link drops as they come
        const char* text;   // or a message it takes in
        const char* line;
    };
    const Row rows[] = {
        {"zero-length header", std::string(4, '\0'), nullptr, "Malformed match message dropped"},
        {"frame of an unknown type", MatchWire::frame('Z', "W[e2>e4]"), nullptr, "Malformed match message dropped"},
        {"unknown control", "", "X[ZZZ11]", "Unknown match control ignored"},
        {"length that asks for a repeat", "", "X[NGTP2] X[NGRP1", "Corruped data length received"},
    };
    constexpr size_t kFrames = 3000, kBatch = 50;
    constexpr size_t kLimit = platform::LogLimiter::kLinesPerSecond;
    const std::string countLine = "log lines caused by the opponent dropped";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OwnDevice own(root, std::string("junk-") + std::to_string(&r - rows));
        RawPeer& peer = *own.peer;
        const auto junk = [&](size_t count) {
            if (!r.text) {
                std::string batch;
                for (size_t k = 0; k < count; ++k) batch += r.frame;
                return sendRaw(peer.fd, batch);
            }
            for (size_t k = 0; k < count; ++k)
                if (!peer.send(r.text)) return false;
            return true;
        };
        platform::LogCapture log;
        // In batches that the match's inbox holds; a message after each shows the batch was read.
        for (size_t sent = 0; sent < kFrames; sent += kBatch) {
            ASSERT_TRUE(junk(kBatch));
            ASSERT_TRUE(peer.deliver("X[VCC11]"));
        }
        EXPECT_GE(countLines(log, r.line), 1u);
        EXPECT_LE(log.lines().size(), kLimit) << "within one second of the clock";
        EXPECT_EQ(countLines(log, countLine), 0u) << "the count comes when the second is over";
        RunLoop::main().runFor(1.0);
        ASSERT_EQ(countLines(log, countLine), 1u);
        const auto lines = log.lines();
        const auto counted = std::find_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(countLine) != std::string::npos; });
        EXPECT_GE(std::stoul(*counted), kFrames - kLimit);
        RunLoop::main().runFor(3.0);
        EXPECT_EQ(countLines(log, countLine), 1u) << "nothing more was held back";
        // A new second: the peer's lines are written again.
        const size_t before = countLines(log, r.line);
        ASSERT_TRUE(junk(1));
        ASSERT_TRUE(peer.deliver("X[VCC11]"));
        EXPECT_EQ(countLines(log, r.line), before + 1);
    }
}

// A peer that floods with the longest messages it may send: each costs the log one short line,
// and the line that says why the match ended gets through whatever the flood left of the budget.
TEST_F(HostilePeerTest, FloodOfLongMessagesKeepsTheLogShortAndTheReasonTheMatchEnded) {
    RawPeer peer(d);
    play(peer, true);
    // Of a length the link refuses (asking for a repeat), as long as a match message may be.
    const std::string junk(platform::MatchWire::kMaxDataBytes - 5, 'x');
    ASSERT_FALSE(MatchProtocol::IsAcceptedLength(junk.size()));
    // A new second: the first line of a second is always written.
    RunLoop::main().runFor(1.0);
    platform::LogCapture log;
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(peer.deliver(junk));
    EXPECT_GT(countLines(log, "Received: xxxx"), 0u);
    ASSERT_TRUE(peer.deliver(tokens("B[d7>d5]", MatchProtocol::kMaxHistoryRecords + 2)));
    ASSERT_TRUE(pumpUntil([&] { return d.screen.called("presentRemoteDisconnected"); }));
    EXPECT_EQ(countLines(log, MatchProtocol::kTooLongHistory), 1u);
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(countLines(log, "log lines caused by the opponent dropped"), 1u) << "the flood was held back";
    const auto lines = log.lines();
    const auto longest = std::max_element(lines.begin(), lines.end(),
                                          [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    EXPECT_LE(longest->size(), 128u) << longest->substr(0, 128);
    EXPECT_TRUE(log.contains("Received: " + std::string(MatchProtocol::kExcerptBytes, 'x') + "... (" +
                             std::to_string(junk.size()) + " bytes)"));
}

TEST_F(HostilePeerTest, RefusedThreadEndsTheMatchNotTheProcess) {
    for (bool localBegins : {false, true}) {
        SCOPED_TRACE(localBegins ? "sending the local move" : "applying the remote move");
        Device device{root, localBegins ? "sender" : "applier"};
        device.signIn();
        RawPeer peer(device);
        ASSERT_TRUE(peer.deliver("X[NGTG2]"));
        device.startGame(localBegins);
        platform::LogCapture log;
        platform::failNextThreadStarts(1);
        if (localBegins) ASSERT_TRUE(device.judge->PerformMoveFrom(sq("e2"), sq("e4")));
        else ASSERT_TRUE(peer.deliver("W[e2>e4]", &log));
        ASSERT_TRUE(pumpUntil([&] { return device.screen.called("presentRemoteDisconnected"); }));
        EXPECT_TRUE(log.contains("match ended"));
        EXPECT_EQ(device.history(), localBegins ? "W[e2>e4]" : "");
        EXPECT_FALSE(peer.match->isConnected());
    }
}

}  // namespace
