// Two players meet through the rendezvous and talk over the match channel; strangers,
// uninvited players and broken frames are turned away.
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"
#include "platform/foundation/Thread.h"
#include "platform/gamekit/Match.h"
#include "platform/gamekit/MatchWire.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/gamekit/Rendezvous.h"
#include "tests/platform/gamekit/GameKitTestSupport.h"

namespace {

using namespace platform;
using gamekittest::Outcome;
using gamekittest::pumpUntil;
using gamekittest::signedIn;

struct Recorder : MatchDelegate {
    using MatchDelegate::match;
    void match(const std::shared_ptr<Match>&, const std::string& data, const PlayerRecord& player) override {
        received.push_back(data);
        from = player.playerID;
    }
    void match(const std::shared_ptr<Match>&, const PlayerRecord& player, int state) override {
        states.push_back(player.playerID + ":" + std::to_string(state));
    }
    std::vector<std::string> received;
    std::vector<std::string> states;
    std::string from;
};

// A connection to the copy that published `entry`, made as another process of this user could.
int rawConnect(const Invite& entry) {
    const int fd = Rendezvous::visit(entry, Clock::current()->now() + 5.0, -1).fd.release();
    EXPECT_GE(fd, 0);
    return fd;
}

std::string hello(const std::string& id, const std::string& token) {
    return nlohmann::json{{"magic", Rendezvous::kMagic}, {"playerID", id}, {"alias", id}, {"token", token}}.dump();
}

// True when the other side closed the connection (within a few seconds).
bool closedByPeer(int fd) {
    char c;
    return !MatchWire::readExact(fd, &c, 1, 5000);
}

// True when the connection is open and nothing has come on it.
bool stillOpen(int fd) {
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
}

// The socket of a copy waiting for `entry`, made by hand: listening, or bound and closed again, as
// a copy that was killed leaves it.
OwnedFd entrySocket(const Invite& entry, bool listening) {
    EXPECT_TRUE(GameKitFolders::ensurePrivateDirectory(GameKitFolders::rendezvousDirectory()));
    OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::string path = gamekittest::socketPath(entry);
    sockaddr_un a = gamekittest::unixAddress(path);
    EXPECT_LT(path.size(), sizeof a.sun_path);
    EXPECT_EQ(bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    if (listening) {
        EXPECT_EQ(listen(fd.get(), 8), 0);
    } else {
        fd.reset();
    }
    return fd;
}

// Fills the queue of the socket listening at `path` with connections nobody takes, as a host that
// is stopped or frozen leaves it; the connections are kept so the queue stays full.
std::vector<OwnedFd> fillQueue(const std::string& path) {
    sockaddr_un a = gamekittest::unixAddress(path);
    std::vector<OwnedFd> queued;
    for (int i = 0; i < 1000; ++i) {
        OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            EXPECT_EQ(errno, EAGAIN) << "a full queue takes no more";
            return queued;
        }
        queued.push_back(std::move(fd));
    }
    ADD_FAILURE() << "the queue never filled";
    return queued;
}

// Reads the hello a joining copy sends on `fd` once connected (within a few seconds of real time);
// from then on, its limit for the host's hello runs.
bool readJoinersHello(int fd) {
    char header[MatchWire::kHeaderBytes];
    if (!MatchWire::readExact(fd, header, sizeof header, 5000)) return false;
    std::string theirs(MatchWire::frameLength(header), '\0');
    return MatchWire::readExact(fd, theirs.data(), theirs.size(), 5000);
}

// Waits until the other side has read all that was sent on `fd`, or has closed it.
bool takenOrClosed(int fd) {
    for (int i = 0; i < 20000; ++i) {
        int unread = 0;
        if (ioctl(fd, SIOCOUTQ, &unread) != 0 || unread == 0) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

size_t countLines(const LogCapture& log, const std::string& fragment) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// Forgets a stop a test asked for, however the test ends.
struct ForgetStop {
    ~ForgetStop() { clearStopRequest(); }
};

class MatchTest : public gamekittest::MatchmakingTest {};

TEST_F(MatchTest, AutomaticMatchCarriesDataInOrderAndReportsTheOtherLeaving) {
    const auto alice = signedIn("alice");
    const auto bob = signedIn("bob");
    Outcome a, b;
    matchmaker(alice)->findMatch(MatchRequest{}, a.completion());
    ASSERT_TRUE(waitForEntry(Rendezvous::lobbyPath()));
    matchmaker(bob)->findMatch(MatchRequest{}, b.completion());
    ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
    ASSERT_TRUE(a.match && b.match);
    matches = {a.match, b.match};
    EXPECT_EQ(a.match->players().front().playerID, "bob");
    EXPECT_EQ(b.match->players().front().playerID, "alice");
    EXPECT_FALSE(Rendezvous::read(Rendezvous::lobbyPath())) << "the lobby entry is taken away once matched";

    auto ra = std::make_shared<Recorder>(), rb = std::make_shared<Recorder>();
    a.match->setDelegate(ra);
    b.match->setDelegate(rb);
    const std::vector<std::string> sent{"X[NGTP1]", "W[e2>e4]", std::string(MatchWire::kMaxDataBytes, 'x')};
    for (const auto& s : sent) EXPECT_FALSE(a.match->sendDataToAllPlayers(s, MatchSendDataReliable));
    EXPECT_TRUE(b.match->sendDataToAllPlayers(std::string(MatchWire::kMaxDataBytes + 1, 'x'), MatchSendDataReliable))
        << "longer data is refused before it is sent";
    ASSERT_TRUE(pumpUntil([&] { return rb->received.size() == sent.size(); }));
    EXPECT_EQ(rb->received, sent);
    EXPECT_EQ(rb->from, "alice");

    b.match->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return !ra->states.empty(); }));
    EXPECT_EQ(ra->states, std::vector<std::string>{"bob:2"});
    EXPECT_TRUE(a.match->sendDataToAllPlayers("late", MatchSendDataReliable));
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(rb->states.empty()) << "leaving oneself is not reported";
}

TEST_F(MatchTest, PlayersSearchingAtTheSameMomentStillMeet) {
    // Both may find the lobby empty and race to publish; exactly one waits and the other joins.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        Outcome a, b;
        matchmaker(signedIn("alice"))->findMatch(MatchRequest{}, a.completion());
        matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
        ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
        ASSERT_TRUE(a.match && b.match);
        EXPECT_EQ(a.match->players().front().playerID, "bob");
        a.match->disconnect();
        b.match->disconnect();
    }
}

TEST_F(MatchTest, WaitingPlayerRefusesStrangersAndStillMeetsTheRealPeer) {
    LogCapture log;
    const auto alice = signedIn("alice");
    Outcome a;
    matchmaker(alice)->findMatch(MatchRequest{}, a.completion());
    const auto entry = waitForEntry(Rendezvous::lobbyPath());
    ASSERT_TRUE(entry);

    const int wrongToken = rawConnect(*entry);
    ASSERT_TRUE(MatchWire::writeFrame(wrongToken, MatchWire::kHello, hello("mallory", std::string(32, '0'))));
    EXPECT_TRUE(closedByPeer(wrongToken));
    close(wrongToken);
    const int garbage = rawConnect(*entry);
    ASSERT_EQ(write(garbage, "GET / HTTP/1.0\r\n\r\n", 18), 18);
    EXPECT_TRUE(closedByPeer(garbage));
    close(garbage);
    EXPECT_TRUE(log.contains("Match connection from an unknown peer refused"));
    EXPECT_FALSE(a.done);

    Outcome b;
    matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
    ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
    matches = {a.match, b.match};
    ASSERT_TRUE(a.match);
    EXPECT_EQ(a.match->players().front().playerID, "bob");
}

TEST_F(MatchTest, BrokenFramesFromThePeerAreDroppedAndTheStreamGoesOn) {
    LogCapture log;
    // The test waits in the lobby itself, so it can send frames the match would never make.
    const Invite entry{{"host", "host"}, Rendezvous::newToken()};
    bool taken = false;
    const auto hosted = HostedEntry::open(Rendezvous::lobbyPath(), entry, 1, taken);
    ASSERT_TRUE(hosted);
    const int listener = hosted->listener();

    Outcome b;
    matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
    const int fd = accept(listener, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    const auto theirs = MatchWire::readHello(fd, Clock::current()->now() + 5.0, -1);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(nlohmann::json::parse(theirs->payload)["token"], entry.token);
    ASSERT_TRUE(MatchWire::writeFrame(fd, MatchWire::kHello, hello("host", entry.token)));
    ASSERT_TRUE(pumpUntil([&] { return b.done; }));
    ASSERT_TRUE(b.match);
    matches = {b.match};
    auto recorder = std::make_shared<Recorder>();
    b.match->setDelegate(recorder);

    const char empty[4] = {0, 0, 0, 0};
    ASSERT_EQ(write(fd, empty, 4), 4);
    ASSERT_TRUE(MatchWire::writeFrame(fd, MatchWire::kData, std::string(MatchWire::kMaxDataBytes + 100, 'x')));
    ASSERT_TRUE(MatchWire::writeFrame(fd, 'Q', "unknown kind"));
    ASSERT_TRUE(MatchWire::writeFrame(fd, MatchWire::kData, "W[e2>e4]"));
    ASSERT_TRUE(pumpUntil([&] { return !recorder->received.empty(); }));
    EXPECT_EQ(recorder->received, std::vector<std::string>{"W[e2>e4]"});
    EXPECT_TRUE(log.contains("Oversized match message dropped"));
    EXPECT_TRUE(log.contains("Malformed match message dropped"));
    close(fd);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->states.empty(); }));
    EXPECT_EQ(recorder->states, std::vector<std::string>{"host:2"});
}

TEST_F(MatchTest, ConnectionsThatHoldBackTheirHelloNeitherHoldUpOthersNorOutlastTheirDeadline) {
    // Another process of this user may connect at will; its connections must not keep two copies apart.
    ScopedVirtualClock clock;
    LogCapture log;
    Outcome a;
    matchmaker(signedIn("alice"))->findMatch(MatchRequest{}, a.completion());
    const auto entry = waitForEntry(Rendezvous::lobbyPath());
    ASSERT_TRUE(entry);
    const std::string helloBytes = MatchWire::frame(MatchWire::kHello, hello("mallory", entry->token));
    const OwnedFd silent1(rawConnect(*entry)), silent2(rawConnect(*entry)),
        trickle(rawConnect(*entry));
    ASSERT_EQ(write(trickle.get(), helloBytes.data(), 1), 1);

    // A wrong token is closed at once while the connections before it still wait; its closing
    // also shows that those before it were taken in, at this moment of the clock.
    const OwnedFd wrongToken(rawConnect(*entry));
    ASSERT_TRUE(MatchWire::writeFrame(wrongToken.get(), MatchWire::kHello, hello("mallory", std::string(32, '0'))));
    EXPECT_TRUE(closedByPeer(wrongToken.get()));
    EXPECT_TRUE(stillOpen(silent1.get()));

    // Each has half a second from its connect, however its bytes trickle in.
    clock->advance(0.3);
    ASSERT_EQ(write(trickle.get(), helloBytes.data() + 1, 1), 1);
    clock->advance(0.3);
    for (const auto* fd : {&silent1, &silent2, &trickle}) EXPECT_TRUE(closedByPeer(fd->get()));
    EXPECT_TRUE(log.contains("Match connection without a hello in time closed"));

    // While new ones hold back, the honest copy meets the waiting one.
    const OwnedFd silent3(rawConnect(*entry)), silent4(rawConnect(*entry));
    Outcome b;
    matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
    ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
    matches = {a.match, b.match};
    ASSERT_TRUE(a.match && b.match);
    EXPECT_EQ(a.match->players().front().playerID, "bob");
}

TEST_F(MatchTest, JoiningCopyRemovesOnlyALobbyEntryWhoseSocketNobodyListensOn) {
    struct Row {
        const char* name;
        bool listening;  // when listening, the "host" closes each connection without answering
    };
    for (const Row& r : {Row{"nobody listens: left over", false}, Row{"host does not answer", true}}) {
        SCOPED_TRACE(r.name);
        const Invite entry{{"host", "host"}, Rendezvous::newToken()};
        const OwnedFd host = entrySocket(entry, r.listening);
        const std::jthread hostThread([&](std::stop_token stop) {
            while (r.listening && !stop.stop_requested()) {
                pollfd p{host.get(), POLLIN, 0};
                if (poll(&p, 1, 20) > 0) OwnedFd(accept(host.get(), nullptr, nullptr));
            }
        });
        ASSERT_TRUE(Rendezvous::publish(Rendezvous::lobbyPath(), entry));
        Outcome b;
        const auto bob = matchmaker(signedIn("bob"));
        bob->findMatch(MatchRequest{}, b.completion());
        if (r.listening) {
            EXPECT_TRUE(pumpUntil([&] {
                const auto next = Rendezvous::read(Rendezvous::lobbyPath(1));
                return next && next->sender.playerID == "bob";
            })) << "the joining copy passes the host over and waits in the lobby's next place";
            EXPECT_FALSE(b.done);
            const auto kept = Rendezvous::read(Rendezvous::lobbyPath());
            ASSERT_TRUE(kept) << "a host that may only be slow keeps its entry";
            EXPECT_EQ(kept->token, entry.token);
            Rendezvous::withdraw(Rendezvous::lobbyPath(), entry.token);
            unlink(gamekittest::socketPath(entry).c_str());
        } else {
            EXPECT_TRUE(pumpUntil([&] {
                const auto now = Rendezvous::read(Rendezvous::lobbyPath());
                return now && now->sender.playerID == "bob";
            })) << "the left-over entry is cleared and the joining copy waits in its place";
            EXPECT_FALSE(std::filesystem::exists(gamekittest::socketPath(entry))) << "and its socket with it";
        }
        bob->cancel();
        ASSERT_TRUE(waitForThreads(10.0));
        RunLoop::main().runUntilIdle();
    }
}

// A host that is alive but takes no connection (stopped, or frozen with its queue full) holds a
// joining copy until the connect limit at most, and a cancel or a stop frees it at once.
TEST_F(MatchTest, JoiningCopyIsHeldNoLongerThanItsLimitByAHostThatTakesNoConnection) {
    enum class End { Limit, Cancel, Stop };
    struct Row {
        const char* name;
        End end;
    };
    for (const Row& r : {Row{"the limit passes", End::Limit}, Row{"the search is cancelled", End::Cancel},
                         Row{"a stop is asked for", End::Stop}}) {
        SCOPED_TRACE(r.name);
        const ForgetStop forget;
        ScopedVirtualClock clock;  // only the test moves it: the limit passes when the test says so
        LogCapture log;
        const Invite entry{{"host", "host"}, Rendezvous::newToken()};
        const OwnedFd host = entrySocket(entry, true);
        const auto queued = fillQueue(gamekittest::socketPath(entry));
        // The joining copy opens the rendezvous folder just before it connects, its limit already set.
        std::atomic<bool> connecting{false};
        GameKitFolders::setFolderCheckedHookForTesting([&connecting] { connecting = true; });
        Outcome b;
        const auto bob = matchmaker(signedIn("bob"));
        bob->joinInvite(entry, b.completion());
        EXPECT_TRUE(pumpUntil([&] { return connecting.load(); }));
        GameKitFolders::setFolderCheckedHookForTesting(nullptr);
        switch (r.end) {
            case End::Limit: clock->advance(Matchmaker::kConnectLimit); break;
            case End::Cancel: bob->cancel(); break;
            case End::Stop: requestStop(SIGTERM); break;
        }
        EXPECT_TRUE(waitForThreads(10.0)) << "the join is still held";
        RunLoop::main().runUntilIdle();
        if (r.end == End::Limit) {
            EXPECT_TRUE(b.done);
            EXPECT_FALSE(b.match);
            EXPECT_TRUE(log.contains("Match host refused or not answering"));
        } else {
            EXPECT_FALSE(b.done) << "nothing is reported after a cancel or a stop";
            EXPECT_FALSE(log.contains("not answering")) << "nor logged";
        }
    }
}

// A host that takes no connection (stopped while its queue still had room: the system takes the
// connection and the hello, and nothing comes back) costs a search one round: two copies searching
// at once pass over it afterwards and meet each other, and the host keeps its entry.
TEST_F(MatchTest, SearchersPassOverAHostThatTakesNoConnectionAndMeetEachOther) {
    ScopedVirtualClock clock;  // only the test moves it: a limit passes once both searchers wait on the host
    const Invite entry{{"host", "host"}, Rendezvous::newToken()};
    const OwnedFd host = entrySocket(entry, true);
    ASSERT_TRUE(Rendezvous::publish(Rendezvous::lobbyPath(), entry));
    Outcome a, b;
    matchmaker(signedIn("alice"))->findMatch(MatchRequest{}, a.completion());
    matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
    // The test takes each connection only to see that its searcher waits for the host's hello, and
    // never answers; each searcher waits on one connection at a time.
    const auto connectionCame = [&] {
        pollfd p{host.get(), POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    };
    std::vector<OwnedFd> unanswered;
    while (pumpUntil([&] { return (a.done && b.done) || connectionCame(); }) && !(a.done && b.done)) {
        unanswered.emplace_back(accept4(host.get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(readJoinersHello(unanswered.back().get()));
        if (unanswered.size() % 2 == 0) clock->advance(Matchmaker::kHelloLimit);
    }
    ASSERT_TRUE(a.done && b.done);
    matches = {a.match, b.match};
    ASSERT_TRUE(a.match && b.match) << "alice: " << (a.error ? a.error->localizedDescription : "")
                                    << "; bob: " << (b.error ? b.error->localizedDescription : "");
    EXPECT_EQ(a.match->players().front().playerID, "bob");
    EXPECT_EQ(unanswered.size(), 2u) << "each searcher tried the host once";
    const auto kept = Rendezvous::read(Rendezvous::lobbyPath());
    ASSERT_TRUE(kept) << "a host that may only be slow keeps its entry";
    EXPECT_EQ(kept->token, entry.token);
}

// The joining copy's limit is on the host's whole hello, not on each pause between its bytes: a
// host that trickles it a byte at a time, each sooner than any poll step, is given up at the limit.
TEST_F(MatchTest, JoiningCopyGivesUpOnAHelloThatIsNotWholeWithinItsLimit) {
    ScopedVirtualClock clock;
    LogCapture log;
    const Invite entry{{"host", "host"}, Rendezvous::newToken()};
    const OwnedFd host = entrySocket(entry, true);
    Outcome b;
    matchmaker(signedIn("bob"))->joinInvite(entry, b.completion());
    pollfd p{host.get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    const OwnedFd fd(accept(host.get(), nullptr, nullptr));
    ASSERT_TRUE(fd);
    // The joiner's own hello: its limit for ours runs from before it was sent.
    ASSERT_TRUE(readJoinersHello(fd.get()));

    const double start = clock->now();
    constexpr double kByteStep = 0.045;
    const std::string ours = MatchWire::frame(
        MatchWire::kHello, nlohmann::json{{"magic", Rendezvous::kMagic}, {"playerID", "host"},
                                          {"alias", std::string(250, 'h')}, {"token", entry.token}}
                               .dump());
    size_t sent = 0;
    while (sent < ours.size() && send(fd.get(), ours.data() + sent, 1, MSG_NOSIGNAL) == 1) {
        ++sent;
        ASSERT_TRUE(takenOrClosed(fd.get()));
        clock->advance(kByteStep);
    }
    ASSERT_TRUE(pumpUntil([&] { return b.done; }));
    matches = {b.match};
    EXPECT_FALSE(b.match) << "a hello of " << ours.size() << " bytes took " << clock->now() - start << " s";
    EXPECT_LT(sent, ours.size());
    EXPECT_LE(clock->now() - start, Matchmaker::kHelloLimit + 3 * kByteStep) << "given up once its limit had passed";
    EXPECT_TRUE(log.contains("Match host refused or not answering"));
}

// Another process of this user may connect to a waiting copy and close again, or hold its
// connection open, again and again: the lines about them are bounded, and one line counts the rest.
TEST_F(MatchTest, LinesAboutConnectionsTheWaitingCopyTurnsAwayAreBounded) {
    struct Row {
        const char* name;
        bool holdOpen;
        const char* line;
    };
    const int count = 3 * LogLimiter::kLinesPerSecond;
    for (const Row& r :
         {Row{"each closes without a hello", false, "Match connection from an unknown peer refused"},
          Row{"each holds its connection open", true, "Match connection without a hello in time closed"}}) {
        SCOPED_TRACE(r.name);
        ScopedVirtualClock clock;  // every connection comes within one second of the log's bound
        LogCapture log;
        Outcome a;
        const auto alice = matchmaker(signedIn("alice"));
        alice->findMatch(MatchRequest{}, a.completion());
        const auto entry = waitForEntry(Rendezvous::lobbyPath());
        ASSERT_TRUE(entry);
        // One at a time, each turned away before the next comes.
        std::deque<OwnedFd> open;
        for (int i = 0; i < count; ++i) {
            open.emplace_back(rawConnect(*entry));
            if (!r.holdOpen) {
                shutdown(open.back().get(), SHUT_WR);
                ASSERT_TRUE(closedByPeer(open.back().get()));
                open.pop_back();
            } else if (open.size() > Matchmaker::kMaxWaitingConnections) {
                // A new connection takes the place of the oldest still waiting.
                ASSERT_TRUE(closedByPeer(open.front().get()));
                open.pop_front();
            }
        }
        const size_t turnedAway = r.holdOpen ? count - Matchmaker::kMaxWaitingConnections : count;
        EXPECT_EQ(countLines(log, r.line), static_cast<size_t>(LogLimiter::kLinesPerSecond));
        RunLoop::main().runFor(1.0);
        EXPECT_TRUE(log.contains(std::to_string(turnedAway - LogLimiter::kLinesPerSecond) +
                                 " log lines caused by connections to the waiting copy dropped"));
        EXPECT_FALSE(a.done);
        alice->cancel();
        ASSERT_TRUE(waitForThreads(10.0));
        RunLoop::main().runUntilIdle();
    }
}

struct InviteListener : LocalPlayerListener {
    void player(const std::shared_ptr<LocalPlayer>&, const Invite& invite) override { invites.push_back(invite); }
    std::vector<Invite> invites;
};

TEST_F(MatchTest, InvitationReachesOnlyTheInvitedPlayer) {
    const auto alice = signedIn("alice");
    const auto bob = signedIn("bob");
    const auto carol = signedIn("carol");
    auto bobListener = std::make_shared<InviteListener>(), carolListener = std::make_shared<InviteListener>();
    bob->registerListener(bobListener);
    bob->registerListener(bobListener);
    carol->registerListener(carolListener);

    MatchRequest request;
    request.recipients = {"bob"};
    Outcome a;
    matchmaker(alice)->findMatch(request, a.completion());
    ASSERT_TRUE(waitForEntry(Rendezvous::invitePath("bob")));
    EXPECT_FALSE(Rendezvous::read(Rendezvous::lobbyPath()));
    EXPECT_FALSE(carol->checkForInvitations());
    ASSERT_TRUE(bob->checkForInvitations());
    ASSERT_EQ(bobListener->invites.size(), 1u);
    EXPECT_EQ(bobListener->invites[0].sender.playerID, "alice");
    EXPECT_FALSE(bob->checkForInvitations()) << "an invitation is taken once";

    // Carol, holding the invitation's token, is still not the invited player.
    Outcome c;
    matchmaker(carol)->joinInvite(bobListener->invites[0], c.completion());
    ASSERT_TRUE(pumpUntil([&] { return c.done; }));
    EXPECT_FALSE(c.match);
    ASSERT_TRUE(c.error);

    Outcome b;
    matchmaker(bob)->joinInvite(bobListener->invites[0], b.completion());
    ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
    matches = {a.match, b.match};
    ASSERT_TRUE(a.match && b.match);
    EXPECT_EQ(a.match->players().front().playerID, "bob");
    bob->unregisterAllListeners();
    carol->unregisterAllListeners();
}

TEST_F(MatchTest, CancelledSearchReportsNothingAndLeavesNoEntry) {
    Outcome a;
    auto m = matchmaker(signedIn("alice"));
    m->findMatch(MatchRequest{}, a.completion());
    ASSERT_TRUE(waitForEntry(Rendezvous::lobbyPath()));
    m->cancel();
    ASSERT_TRUE(waitForThreads(10.0));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(a.done);
    EXPECT_FALSE(Rendezvous::read(Rendezvous::lobbyPath()));
}

TEST_F(MatchTest, FloodingPeerEndsTheMatchWithBoundedInboxWithOrWithoutADelegate) {
    struct Row {
        const char* name;
        size_t frameBytes;
        bool withDelegate;
    };
    for (const Row& r : {Row{"small frames, nobody reads", 8, false}, Row{"large frames, nobody reads", 16000, false},
                         Row{"small frames, delegate set but the loop not run", 8, true}}) {
        SCOPED_TRACE(r.name);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        const auto match = Match::create(OwnedFd(fds[0]), {"me", "me"}, {"peer", "peer"});
        ASSERT_TRUE(match);
        matches.push_back(match);
        const auto recorder = std::make_shared<Recorder>();
        if (r.withDelegate) match->setDelegate(recorder);
        // 80,000 frames, or until the match has closed the connection.
        std::atomic<int> sent{0};
        std::thread flood([&] {
            const std::string data(r.frameBytes, 'x');
            for (int i = 0; i < 80000 && MatchWire::writeFrame(fds[1], MatchWire::kData, data); ++i) ++sent;
        });
        size_t mostWaiting = 0;
        while (match->isConnected()) {
            mostWaiting = std::max(mostWaiting, match->incomingCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        flood.join();
        EXPECT_LT(sent.load(), 80000) << "the flood was cut off";
        EXPECT_LE(mostWaiting, Match::kMaxIncomingMessages);
        EXPECT_LE(RunLoop::main().pendingCount(), 2) << "one drain task per match, not one per frame";
        // The end reaches the delegate as the peer's leaving, with nothing of the flood before it.
        match->setDelegate(recorder);
        ASSERT_TRUE(pumpUntil([&] { return !recorder->states.empty(); }));
        EXPECT_TRUE(recorder->received.empty());
        EXPECT_EQ(recorder->states, std::vector<std::string>{"peer:2"});
        close(fds[1]);
        RunLoop::main().runUntilIdle();
    }
}

// The peer spends the log's budget with broken frames, then floods the inbox: the line that says
// why the match ended still gets through.
TEST_F(MatchTest, LineThatEndsAFloodedMatchGetsThroughTheLogBound) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const auto match = Match::create(OwnedFd(fds[0]), {"me", "me"}, {"peer", "peer"});
    ASSERT_TRUE(match);
    matches.push_back(match);
    LogCapture log;
    std::thread flood([fd = fds[1]] {
        const std::string broken(4 * 2 * LogLimiter::kLinesPerSecond, '\0');  // empty frame headers
        if (write(fd, broken.data(), broken.size()) != static_cast<ssize_t>(broken.size())) return;
        while (MatchWire::writeFrame(fd, MatchWire::kData, "W[e2>e4]")) {
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return !match->isConnected(); }));
    flood.join();  // the match's end closed the other side, so the writes failed
    close(fds[1]);
    EXPECT_TRUE(log.contains("Malformed match message dropped"));
    EXPECT_TRUE(log.contains("Match ended: the opponent sends faster than the game reads"));
}

TEST_F(MatchTest, SendingNeverWaitsForAPeerThatDoesNotRead) {
    struct Row {
        const char* name;
        int frames;
    };
    // 12 frames fit the queue but not the connection: the stall limit ends the match; 70 overflow
    // the queue at once.
    Match::setStallLimit(0.3);
    for (const Row& r : {Row{"stalled writes", 12}, Row{"full queue", 70}}) {
        SCOPED_TRACE(r.name);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        const int small = 4096;
        setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        const auto match = Match::create(OwnedFd(fds[0]), {"me", "me"}, {"peer", "peer"});
        ASSERT_TRUE(match);
        matches.push_back(match);
        const auto recorder = std::make_shared<Recorder>();
        match->setDelegate(recorder);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < r.frames; ++i) (void)match->sendDataToAllPlayers(std::string(16000, 'y'), MatchSendDataReliable);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.25)
            << "the caller never waits for the connection";
        EXPECT_LE(match->outgoingCount(), Match::kMaxOutgoingMessages);
        ASSERT_TRUE(pumpUntil([&] { return !recorder->states.empty(); }));
        EXPECT_EQ(recorder->states, std::vector<std::string>{"peer:2"}) << "reported as the peer's leaving";
        EXPECT_FALSE(match->isConnected());
        close(fds[1]);
    }
    Match::setStallLimit(5.0);
}

TEST_F(MatchTest, RefusedThreadLeavesNoMatchAndClosesTheConnection) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    LogCapture log;
    failNextThreadStarts(1);
    EXPECT_EQ(Match::create(OwnedFd(fds[0]), {"me", "me"}, {"peer", "peer"}), nullptr);
    EXPECT_TRUE(log.contains("Match not started"));
    EXPECT_TRUE(closedByPeer(fds[1]));
    close(fds[1]);
}

}  // namespace
