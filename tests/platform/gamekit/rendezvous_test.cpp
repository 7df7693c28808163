// Who may meet a waiting copy, and what is left of one that has gone: only this user's processes
// reach or pass for a waiting copy, its entry goes with it (stopped, destroyed or at the process's
// ordinary end), a left-over entry is never taken for a live host, and an entry of this user's own
// that cannot be read gives its place to a new one.
// Other processes are forked: a copy that ends or is killed, and, when the test may switch users
// (as root), a process of another user. Not run under ThreadSanitizer, which cannot follow a fork.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"
#include "platform/gamekit/MatchWire.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/gamekit/Rendezvous.h"
#include "tests/platform/gamekit/GameKitTestSupport.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace platform;
using gamekittest::Outcome;
using gamekittest::pumpUntil;
using gamekittest::signedIn;
using gamekittest::socketPath;
using gamekittest::unixAddress;
namespace fs = std::filesystem;

using testsupport::ForkedChild;

// How a hosting copy is asked to end.
enum class Ending { Told, Signalled };

// A copy of the program, forked, that looks for a match for `request` as "alice" and says 'r' once
// its entry is at `path`. Told ('e'), or stopped by SIGTERM, SIGINT or SIGHUP as the program's own
// loop is, it ends the ordinary way, as a program returning from main does: exit, with its search
// still on and nothing of it destroyed.
void hostingCopy(ForkedChild& self, const MatchRequest& request, const std::string& path,
                 Ending ending = Ending::Told) {
    std::optional<StopSignalHandlers> handlers;
    if (ending == Ending::Signalled) handlers.emplace();
    const auto search = std::make_shared<Matchmaker>(signedIn("alice"));
    search->findMatch(request, {});
    self.say(pumpUntil([&] { return Rendezvous::read(path).has_value(); }) ? 'r' : 'x');
    if (ending == Ending::Signalled) {
        pollfd stop{stopDescriptor(), POLLIN, 0};
        while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
        }
        std::exit(128 + stopSignal());
    }
    if (self.hear() == 'e') std::exit(0);
}

// The errno of a call that returned `result`, 0 when it succeeded.
int errnoOf(int result) { return result == 0 ? 0 : errno; }

int bindTo(int fd, const sockaddr_un& a) { return bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a); }
int connectTo(int fd, const sockaddr_un& a) { return connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a); }

MatchRequest invitationFor(const std::string& id) {
    MatchRequest request;
    request.recipients = {id};
    return request;
}

class RendezvousTest : public gamekittest::MatchmakingTest {};

TEST_F(RendezvousTest, EntryGoesAtOnceWhenTheSearchIsCancelledOrItsMatchmakerDestroyed) {
    struct Row {
        const char* name;
        bool invitation;
        bool destroy;  // else cancel()
    };
    for (const Row& r : {Row{"lobby, cancelled", false, false}, Row{"lobby, destroyed", false, true},
                         Row{"invitation, cancelled", true, false}, Row{"invitation, destroyed", true, true}}) {
        SCOPED_TRACE(r.name);
        const std::string path = r.invitation ? Rendezvous::invitePath("bob") : Rendezvous::lobbyPath();
        Outcome a;
        auto search = std::make_shared<Matchmaker>(signedIn("alice"));
        search->findMatch(r.invitation ? invitationFor("bob") : MatchRequest{}, a.completion());
        const auto entry = waitForEntry(path);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(fs::exists(socketPath(*entry)));
        if (r.destroy) search.reset();
        else search->cancel();
        // Before the search's thread has looked again: the copy may be about to end.
        EXPECT_FALSE(Rendezvous::read(path));
        EXPECT_FALSE(fs::exists(socketPath(*entry)));
        ASSERT_TRUE(waitForThreads(10.0));
        RunLoop::main().runUntilIdle();
        EXPECT_FALSE(a.done) << "nothing is reported after the search was stopped";
    }
}

TEST_F(RendezvousTest, OrdinaryEndOfTheProcessTakesItsEntriesAway) {
    struct Row {
        const char* name;
        bool invitation;
        Ending ending;
        int signal;  // sent for Ending::Signalled
    };
    for (const Row& r : {Row{"lobby, quit", false, Ending::Told, 0}, Row{"invitation, quit", true, Ending::Told, 0},
                         Row{"lobby, SIGTERM", false, Ending::Signalled, SIGTERM},
                         Row{"invitation, SIGTERM", true, Ending::Signalled, SIGTERM},
                         Row{"lobby, SIGINT", false, Ending::Signalled, SIGINT},
                         Row{"lobby, SIGHUP", false, Ending::Signalled, SIGHUP}}) {
        SCOPED_TRACE(r.name);
        const std::string path = r.invitation ? Rendezvous::invitePath("bob") : Rendezvous::lobbyPath();
        ForkedChild copy([&](ForkedChild& self) {
            hostingCopy(self, r.invitation ? invitationFor("bob") : MatchRequest{}, path, r.ending);
        });
        ASSERT_TRUE(copy.started());
        ASSERT_EQ(copy.hear(), 'r');
        const auto entry = Rendezvous::read(path);
        ASSERT_TRUE(entry);
        const int expected = r.ending == Ending::Told ? 0 : 128 + r.signal;
        const int status = r.ending == Ending::Told ? (copy.say('e'), copy.wait()) : copy.kill(r.signal);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << status;
        EXPECT_FALSE(Rendezvous::read(path));
        EXPECT_FALSE(fs::exists(socketPath(*entry)));
    }
}

TEST_F(RendezvousTest, EntryOfAKilledCopyIsNeverTakenForALiveHostNorTakenOverByAnotherUser) {
    // Only a copy killed outright leaves its entry and socket behind.
    ForkedChild copy([&](ForkedChild& self) { hostingCopy(self, MatchRequest{}, Rendezvous::lobbyPath()); });
    ASSERT_TRUE(copy.started());
    ASSERT_EQ(copy.hear(), 'r');
    copy.kill(SIGKILL);
    const auto left = Rendezvous::read(Rendezvous::lobbyPath());
    ASSERT_TRUE(left);
    ASSERT_TRUE(fs::exists(socketPath(*left)));

    // Another user can neither take the name of the socket that has gone, nor reach it, nor put an
    // entry of its own beside it: the folder keeps it out, even where the folders around it do not.
    fs::permissions(folders.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string folder = GameKitFolders::rendezvousDirectory();
    ForkedChild other(
        [&](ForkedChild& self) {
            const OwnedFd s1(socket(AF_UNIX, SOCK_STREAM, 0)), s2(socket(AF_UNIX, SOCK_STREAM, 0));
            self.say(static_cast<char>(errnoOf(bindTo(s1.get(), unixAddress(socketPath(*left))))));
            self.say(static_cast<char>(errnoOf(connectTo(s2.get(), unixAddress(socketPath(*left))))));
            const OwnedFd file(open((folder + "/lobby.json.other").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
            self.say(static_cast<char>(file ? 0 : errno));
        },
        testsupport::otherUid());
    if (other.started()) {
        EXPECT_EQ(other.hear(), EACCES) << "bind";
        EXPECT_EQ(other.hear(), EACCES) << "connect";
        EXPECT_EQ(other.hear(), EACCES) << "a file of its own";
    }

    // The next copy to come finds nobody listening, clears what is left and waits in its place.
    LogCapture log;
    Outcome b;
    matchmaker(signedIn("bob"))->findMatch(MatchRequest{}, b.completion());
    EXPECT_TRUE(pumpUntil([&] {
        const auto now = Rendezvous::read(Rendezvous::lobbyPath());
        return now && now->sender.playerID == "bob";
    }));
    EXPECT_FALSE(fs::exists(socketPath(*left)));
    EXPECT_FALSE(b.done);
    if (!other.started()) GTEST_SKIP() << "another user's process needs root; the rest passed";
}

TEST_F(RendezvousTest, OnlyAPeerThatTheSystemReportsAsThisUserPassesTheCheck) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const OwnedFd mine(pair[0]), theirs(pair[1]);
    EXPECT_TRUE(MatchWire::peerIsThisUser(mine.get()));
    EXPECT_TRUE(MatchWire::peerIsThisUser(theirs.get()));

    // A network socket carries no user that could be checked.
    const OwnedFd tcp(socket(AF_INET, SOCK_STREAM, 0));
    EXPECT_FALSE(MatchWire::peerIsThisUser(tcp.get()));

    // Names in the abstract namespace have no folder to keep another user away, so its processes
    // reach this one and this one reaches theirs; the check tells them apart either way.
    const std::string name = "chess-test-" + Rendezvous::newToken();
    const OwnedFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bindTo(listener.get(), unixAddress(name + "-here", true)), 0);
    ASSERT_EQ(listen(listener.get(), 1), 0);
    ForkedChild other(
        [&](ForkedChild& self) {
            const OwnedFd out(socket(AF_UNIX, SOCK_STREAM, 0)), in(socket(AF_UNIX, SOCK_STREAM, 0));
            const bool ok = connectTo(out.get(), unixAddress(name + "-here", true)) == 0 &&
                            bindTo(in.get(), unixAddress(name + "-there", true)) == 0 && listen(in.get(), 1) == 0;
            self.say(ok ? 'c' : 'x');
            self.hear();
        },
        testsupport::otherUid());
    if (!other.started()) GTEST_SKIP() << "another user's process needs root";
    ASSERT_EQ(other.hear(), 'c');
    const OwnedFd accepted(accept(listener.get(), nullptr, nullptr));
    ASSERT_TRUE(accepted);
    EXPECT_FALSE(MatchWire::peerIsThisUser(accepted.get())) << "a host refuses a joiner of another user";
    const OwnedFd joiner(socket(AF_UNIX, SOCK_STREAM, 0));
    ASSERT_EQ(connectTo(joiner.get(), unixAddress(name + "-there", true)), 0);
    EXPECT_FALSE(MatchWire::peerIsThisUser(joiner.get())) << "a joiner refuses a host of another user";
    other.say('e');
}

// An entry of this user's own in the private folder that is not one (unreadable text, or no
// regular file at all) gives its place to a new one, and the next search meets a host again.
TEST_F(RendezvousTest, UnreadableEntryOfThisUsersOwnGivesWayAndMatchingWorksAgain) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> plant;
        const char* line;         // said when it goes; when `named`, it names the entry's path too
        bool named;
        std::function<void(const std::string& path)> after;  // what must be left of it, if anything
    };
    const auto text = [](const std::string& bytes) {
        return [bytes](const std::string& path) {
            const OwnedFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            ASSERT_TRUE(file);
            ASSERT_TRUE(writeAll(file.get(), bytes));
        };
    };
    const std::string head = std::string("{\"magic\":\"") + Rendezvous::kMagic + "\",\"playerID\":\"carol\"";
    const std::string entryText = Rendezvous::toJson(Invite{{"carol", "carol"}, std::string(32, 'c')});
    const Row rows[] = {
        {"empty", text(""), "Unreadable rendezvous entry removed", false, {}},
        {"malformed", text("{lobby"), "Unreadable rendezvous entry removed", false, {}},
        {"cut short", text(head), "Unreadable rendezvous entry removed", false, {}},
        {"huge", text(head + ",\"alias\":\"" + std::string(Rendezvous::kMaxEntryBytes, 'c') + "\"}"),
         "Unreadable rendezvous entry removed", false, {}},
        {"token naming no socket file", text(head + ",\"token\":\"../../../../../../etc/passwd.xxx\"}"),
         "Unreadable rendezvous entry removed", false, {}},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         "is a link; the link removed", true, {}},
        {"dangling link", [](const std::string& p) { ASSERT_EQ(symlink((p + ".gone").c_str(), p.c_str()), 0); },
         "is a link; the link removed", true, {}},
        {"link to an entry elsewhere",
         [&](const std::string& p) {
             text(entryText)(p + ".elsewhere");
             ASSERT_EQ(symlink((p + ".elsewhere").c_str(), p.c_str()), 0);
         },
         "is a link; the link removed", true,
         [&](const std::string& p) {
             EXPECT_EQ(Folder(fs::path(p).parent_path()).read(fs::path(p).filename().string() + ".elsewhere"),
                       entryText)
                 << "what the link named is left as it was";
             fs::remove(p + ".elsewhere");
         }},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file; removed", true, {}},
        {"empty folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "is a folder; removed",
         true, {}},
        {"folder holding a file",
         [&](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             text("kept")(p + "/inside");
         },
         "is a folder; moved aside as ", true,
         [&](const std::string& p) {
             // What it held is not the program's to destroy: it stays, under another name.
             size_t kept = 0;
             for (const auto& e : fs::directory_iterator(fs::path(p).parent_path())) {
                 if (!e.is_directory() || !fs::exists(e.path() / "inside")) continue;
                 EXPECT_EQ(Folder(e.path().string()).read("inside"), "kept");
                 testsupport::removeTree(e.path());
                 ++kept;
             }
             EXPECT_EQ(kept, 1u);
         }},
    };
    for (const Row& r : rows) {
        for (const bool invitation : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (invitation ? ", invitation" : ", lobby"));
            const std::string path = invitation ? Rendezvous::invitePath("bob") : Rendezvous::lobbyPath();
            ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(GameKitFolders::rendezvousDirectory()));
            r.plant(path);
            LogCapture log;
            const auto bob = signedIn("bob");
            Outcome a, b;
            const MatchRequest request = invitation ? invitationFor("bob") : MatchRequest{};
            matchmaker(signedIn("alice"))->findMatch(request, a.completion());
            ASSERT_TRUE(pumpUntil([&] {
                return a.done || Rendezvous::read(path).value_or(Invite{}).sender.playerID == "alice";
            }));
            ASSERT_FALSE(a.done) << (a.error ? a.error->localizedDescription : "");
            EXPECT_TRUE(log.contains(r.line));
            if (r.named) {
                EXPECT_TRUE(log.contains(path + " " + r.line)) << "the line names the entry";
            }
            if (r.after) r.after(path);
            if (invitation) {
                const auto invite = Rendezvous::read(path);
                ASSERT_TRUE(invite);
                matchmaker(bob)->joinInvite(*invite, b.completion());
            } else {
                matchmaker(bob)->findMatch(MatchRequest{}, b.completion());
            }
            ASSERT_TRUE(pumpUntil([&] { return a.done && b.done; }));
            ASSERT_TRUE(a.match && b.match);
            EXPECT_EQ(a.match->players().front().playerID, "bob");
            a.match->disconnect();
            b.match->disconnect();
            ASSERT_TRUE(waitForThreads(10.0));
            RunLoop::main().runUntilIdle();
            Rendezvous::withdraw(path, Rendezvous::read(path).value_or(Invite{}).token);
        }
    }
}

}  // namespace
