// Scores, known players and rendezvous entries in their files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogLimiter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/Leaderboard.h"
#include "platform/gamekit/Rendezvous.h"
#include "tests/platform/gamekit/GameKitTestSupport.h"
#include "tests/support/AccessList.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkippedRows.h"

namespace {

using namespace platform;
using gamekittest::pumpUntil;

// A fixture for the file tests below. Before each test it marks the running thread as RunLoop's
// main thread. It holds a gamekittest::TempFolders for the test's whole life, and its root() is
// where the tests put paths of their own.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::markMainThread(); }
    // Tests build paths under folders.root(), such as config, other-copy, old-entry, decoy and the
    // per-row folders, so each test's files live only as long as the test.
    gamekittest::TempFolders folders;
};

// Only the best score a player reports is kept. Alice reports 20, 10 and 120 and keeps 120, since
// 10 does not lower 20. Bob reports 450 and 30 and keeps 450. entries() lists the best first, so
// bob comes before alice, and a board nobody reported to gives no score.
TEST_F(StoreTest, LeaderboardKeepsEachPlayersBestScoreInItsFile) {
    int reports = 0;
    // Each report's completion must come without an error, and it counts one, so the test knows
    // when all five have landed.
    const auto report = [&](const std::string& player, int64_t value) {
        Leaderboard::reportScore("wins", player, value, [&](std::optional<GameKitError> e) {
            EXPECT_FALSE(e);
            ++reports;
        });
    };
    report("alice", 20);
    report("alice", 10);
    report("bob", 450);
    report("alice", 120);
    report("bob", 30);
    // Completions arrive only as the main loop is pumped, so the scores are read only once all
    // five have been counted.
    ASSERT_TRUE(pumpUntil([&] { return reports == 5; }));
    EXPECT_EQ(Leaderboard::scoreOf("wins", "alice"), 120);
    EXPECT_EQ(Leaderboard::scoreOf("wins", "bob"), 450);
    EXPECT_EQ(Leaderboard::scoreOf("other", "bob"), std::nullopt);
    const std::vector<std::pair<std::string, int64_t>> best{{"bob", 450}, {"alice", 120}};
    EXPECT_EQ(Leaderboard::entries("wins"), best);

    std::optional<int64_t> loaded;
    bool done = false;
    // A player with no report on the board gives an empty score and no error, so "never scored" is
    // not an error.
    Leaderboard::loadScore("wins", "carol", [&](std::optional<int64_t> score, std::optional<GameKitError> e) {
        EXPECT_FALSE(e);
        loaded = score;
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(loaded, std::nullopt) << "a player who never scored has no score";
}

// A score file that cannot be parsed reads as holding no scores and logs "Score file damaged". The
// next report writes a whole new file, so alice then has 40, not the 3 that the damaged text held.
TEST_F(StoreTest, DamagedScoreFileReadsAsEmptyAndIsReplacedOnTheNextReport) {
    ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(GameKitFolders::storeDirectory()));
    // The object is cut off after alice's 3, so the text as a whole does not parse and that 3 is
    // never taken.
    std::ofstream(Leaderboard::path()) << "{\"wins\": {\"alice\": 3";
    LogCapture log;
    EXPECT_EQ(Leaderboard::scoreOf("wins", "alice"), std::nullopt);
    EXPECT_TRUE(log.contains("Score file damaged"));
    bool done = false;
    Leaderboard::reportScore("wins", "alice", 40, [&](std::optional<GameKitError>) { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(Leaderboard::scoreOf("wins", "alice"), 40);
}

// Each score must fit in int64_t. 18446744073709551615 is 2^64 − 1 and 9223372036854775808 is
// 2^63, one past INT64_MAX, so both are dropped. The exact bounds INT64_MAX and INT64_MIN are
// kept, as is alice's 5.
TEST_F(StoreTest, IntegersBeyondAScoresRangeAreNoScores) {
    ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(GameKitFolders::storeDirectory()));
    std::ofstream(Leaderboard::path()) << R"({"wins": {"umax": 18446744073709551615,
        "max1": 9223372036854775808, "max": 9223372036854775807, "min": -9223372036854775808, "alice": 5}})";
    EXPECT_EQ(Leaderboard::scoreOf("wins", "umax"), std::nullopt);
    EXPECT_EQ(Leaderboard::scoreOf("wins", "max1"), std::nullopt);
    EXPECT_EQ(Leaderboard::scoreOf("wins", "max"), INT64_MAX);
    EXPECT_EQ(Leaderboard::scoreOf("wins", "min"), INT64_MIN);
    // The three scores in range are listed best first, INT64_MAX down to INT64_MIN, and the two
    // dropped names do not appear at all.
    const std::vector<std::pair<std::string, int64_t>> listed{
        {"max", INT64_MAX}, {"alice", 5}, {"min", INT64_MIN}};
    EXPECT_EQ(Leaderboard::entries("wins"), listed);
}

// For each of the two store files, a value nested 200,000 arrays deep is dropped when the file is
// read. The other values beside it stay, and the next save writes the file back without it.
TEST_F(StoreTest, ValuesNestedDeeperThanAFileHoldsAreLeftOutAndTheRestKept) {
    // Copying or writing a value costs a call per level, so one nested this deep would overflow
    // the stack at the next save, which writes back whatever was read.
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    // file is the name under the store folder, text is what is planted there, save is an action
    // that writes the file back, and expectRead checks what is read after that save.
    struct Row {
        const char* file;
        std::string text;
        std::function<void()> save;
        std::function<void()> expectRead;
    };
    const Row rows[] = {
        {"scores.json", R"({"wins": {"alice": 5, "deep": )" + deep + "}}",
         [] {
             bool done = false;
             Leaderboard::reportScore("wins", "bob", 7, [&](std::optional<GameKitError> e) {
                 EXPECT_FALSE(e);
                 done = true;
             });
             ASSERT_TRUE(pumpUntil([&] { return done; }));
         },
         [] {
             const std::vector<std::pair<std::string, int64_t>> listed{{"bob", 7}, {"alice", 5}};
             EXPECT_EQ(Leaderboard::entries("wins"), listed);
         }},
        {"players.json", R"({"alice": "Alice", "deep": )" + deep + "}",
         [] { PlayerDirectory::remember({"bob", "Bob"}); },
         [] {
             for (const char* id : {"alice", "bob"}) EXPECT_TRUE(PlayerDirectory::find(id)) << id;
             EXPECT_FALSE(PlayerDirectory::find("deep"));
         }},
    };
    // The store folder must exist and be private before a row plants its file in it.
    const std::string store = GameKitFolders::storeDirectory();
    ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(store));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        const std::string path = store + "/" + r.file;
        // The text is written straight to the path, not through the store's own writer, so the
        // store first meets the deep value as something it reads.
        std::ofstream(path) << r.text;
        r.save();
        r.expectRead();
        // The whole file is read back after the save, and finding no "deep" shows that the rewrite
        // left the dropped value out.
        std::ifstream in(path);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written.find("deep"), std::string::npos);
    }
}

// A player remembered in the PlayerDirectory is found by identifier with its alias. An identifier
// never remembered gives an empty list together with GameKitErrorPlayerUnknown.
TEST_F(StoreTest, PlayersMetBeforeLoadByIdentifier) {
    PlayerDirectory::remember({"bob", "Bob"});
    std::vector<PlayerRecord> found;
    std::optional<GameKitError> error;
    bool done = false;
    // The completion copies both results and sets done in one expression, using the comma
    // operator.
    LocalPlayer::loadPlayersForIdentifiers({"bob"}, [&](std::vector<PlayerRecord> p, std::optional<GameKitError> e) {
        found = p, error = e, done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].alias, "Bob");
    EXPECT_FALSE(error);

    // done is reset so that pumpUntil waits for the second lookup's completion, not the first
    // one's.
    done = false;
    LocalPlayer::loadPlayersForIdentifiers({"nobody"}, [&](std::vector<PlayerRecord> p, std::optional<GameKitError> e) {
        found = p, error = e, done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(found.empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, GameKitErrorPlayerUnknown);
}

// signedIn gives a player that is authenticated with the given id. A LocalPlayer built from an
// empty PlayerRecord calls its authenticate handler only later, from the main loop, and is still
// not authenticated after that call.
TEST_F(StoreTest, SignInFollowsTheIdentity) {
    const auto alice = gamekittest::signedIn("alice");
    EXPECT_TRUE(alice->isAuthenticated());
    EXPECT_EQ(alice->playerID(), "alice");

    auto nobody = std::make_shared<LocalPlayer>(PlayerRecord{});
    bool called = false;
    nobody->setAuthenticateHandler([&](std::shared_ptr<GameKitScreen>) { called = true; });
    // This is checked right after the handler is set and before any pumping, so signing in does
    // nothing on the calling stack.
    EXPECT_FALSE(nobody->isAuthenticated()) << "signing in waits for the main loop";
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    EXPECT_FALSE(nobody->isAuthenticated());
    EXPECT_EQ(nobody->playerID(), "");
}

// XDG_CONFIG_HOME points into the test folder, and resetAll clears the defaults, so the derived
// identity is computed with no stored choice. Both resetAll calls keep this test's keys from
// reaching other tests.
TEST_F(StoreTest, DefaultIdentityComesFromTheDefaultsOrTheUserNameAndDataFolder) {
    const ScopedEnv config("XDG_CONFIG_HOME", folders.root() + "/config");
    UserDefaults::resetAll();

    const PlayerRecord derived = LocalPlayer::defaultIdentity();
    // rfind with a start position of 0 matches only at the front, so this checks that the derived
    // id begins with "L:".
    EXPECT_EQ(derived.playerID.rfind("L:", 0), 0u) << derived.playerID;
    EXPECT_FALSE(derived.alias.empty());
    // Only the data folder changes here, and the derived id changes with it, so two copies of the
    // program with different data folders are different players.
    Folders::setDataDirectoryOverride(folders.root() + "/other-copy");
    EXPECT_NE(LocalPlayer::defaultIdentity().playerID, derived.playerID) << "another data folder, another player";
    Folders::setDataDirectoryOverride("");

    // setString takes the value first and the key second, as the expectations below show:
    // "chosen-id" is stored under GameKitPlayerID.
    UserDefaults::standard()->setString("chosen-id", "GameKitPlayerID");
    UserDefaults::standard()->setString("Chosen", "GameKitPlayerAlias");
    const PlayerRecord chosen = LocalPlayer::defaultIdentity();
    EXPECT_EQ(chosen.playerID, "chosen-id");
    EXPECT_EQ(chosen.alias, "Chosen");

    UserDefaults::resetAll();
}

// An entry written by toJson reads back the same through fromJson. Each text in the bad list
// breaks exactly one rule and is refused: not JSON, not an object, a magic that is no string or is
// the wrong one, a playerID that is a list, empty or holds a newline, or a token that is short,
// not a string, holds path characters or has 32 letters that are not hex.
TEST_F(StoreTest, RendezvousEntriesAreCheckedWhenRead) {
    // 32 copies of 'a' give a token of the accepted length made only of hex digits. The 32 'g' row
    // below has the same length, but its letters are not hex.
    const std::string token(32, 'a');
    const Invite good{{"alice", "Alice"}, token};
    const auto back = Rendezvous::fromJson(Rendezvous::toJson(good));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sender.playerID, "alice");
    EXPECT_EQ(back->token, token);

    // The magic fragment is shared, so every bad text built with it differs from a good entry only
    // in the field under test.
    const std::string magic = std::string("\"magic\":\"") + Rendezvous::kMagic + "\",";
    const std::vector<std::string> bad{
        "not json",
        "[1, 2]",
        "{\"magic\":7,\"playerID\":\"a\",\"token\":\"" + token + "\"}",
        "{" + magic + "\"playerID\":[\"a\"],\"token\":\"" + token + "\"}",
        "{\"magic\":\"other\",\"playerID\":\"a\",\"token\":\"" + token + "\"}",
        "{" + magic + "\"playerID\":\"a\",\"token\":\"short\"}",
        "{" + magic + "\"playerID\":\"a\",\"token\":7}",
        // The token names the entry's socket file: nothing but hex digits.
        "{" + magic + "\"playerID\":\"a\",\"token\":\"../../../../../../etc/passwd.xxx\"}",
        "{" + magic + "\"playerID\":\"a\",\"token\":\"" + std::string(32, 'g') + "\"}",
        "{" + magic + "\"playerID\":\"\",\"token\":\"" + token + "\"}",
        "{" + magic + "\"playerID\":\"a\\nb\",\"token\":\"" + token + "\"}",
    };
    for (const auto& text : bad) EXPECT_FALSE(Rendezvous::fromJson(text)) << text;

    // Of two copies publishing at once, only the first takes the place.
    EXPECT_TRUE(Rendezvous::publish(Rendezvous::lobbyPath(), good));
    // The lobby place already holds alice's entry, so bob's publish there fails rather than
    // replacing hers.
    EXPECT_FALSE(Rendezvous::publish(Rendezvous::lobbyPath(), Invite{{"bob", "Bob"}, std::string(32, 'b')}));
    // This withdraw uses bob's token, which is not the token of the entry in place, so alice's
    // entry stays.
    Rendezvous::withdraw(Rendezvous::lobbyPath(), std::string(32, 'b'));
    EXPECT_TRUE(Rendezvous::read(Rendezvous::lobbyPath())) << "only the entry's owner withdraws it";
    Rendezvous::withdraw(Rendezvous::lobbyPath(), token);
    EXPECT_FALSE(Rendezvous::read(Rendezvous::lobbyPath()));
    // Two tokens drawn one after the other must differ.
    EXPECT_NE(Rendezvous::newToken(), Rendezvous::newToken());
}

TEST_F(StoreTest, RemovingAFileThatWasReplacedSinceItWasReadLeavesTheNewcomerUnderItsName) {
    // Another copy may put something new in the file's place between its read and its removal;
    // whatever it is, it keeps the name, and nothing is left under another one.
    namespace fs = std::filesystem;
    // Every row rebuilds this folder from nothing, so what a row leaves behind cannot affect the
    // next one.
    const std::string path = GameKitFolders::rendezvousDirectory();
    struct Row {
        const char* name;
        std::function<void(const std::string& at)> replace;
    };
    const Row rows[] = {
        {"newer file", [](const std::string& at) { std::ofstream(at) << "newer"; }},
        {"link", [](const std::string& at) { fs::create_symlink(at + ".elsewhere", at); }},
        {"empty folder", [](const std::string& at) { fs::create_directory(at); }},
        {"folder holding a file",
         [](const std::string& at) {
             fs::create_directory(at);
             std::ofstream(at + "/inside") << "kept";
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The folder is removed and then opened with create set to true, so each row starts from
        // an empty private folder.
        testsupport::removeTree(path);
        const OwnedFd folder = GameKitFolders::openPrivateDirectory(path, true);
        ASSERT_TRUE(folder);
        ASSERT_TRUE(GameKitFolders::writeNewFile(folder.get(), "entry", "first"));
        // 100 is the most bytes read. The result describes the file that was read, and
        // removeOwnFile later compares it with what is then at the name.
        const auto read = GameKitFolders::readOwnFile(folder.get(), "entry", 100);
        ASSERT_TRUE(read);
        const std::string at = path + "/entry";
        // Kept elsewhere, so the newcomer cannot be given the file's inode again.
        const std::string old = folders.root() + "/old-entry";
        fs::rename(at, old);
        r.replace(at);
        struct stat newcomer {};
        // The newcomer's inode is recorded so the test can check afterwards that the very same
        // object still holds the name.
        ASSERT_EQ(lstat(at.c_str(), &newcomer), 0);

        // The file read earlier is no longer at the name, so removal reports false and touches
        // nothing.
        EXPECT_FALSE(GameKitFolders::removeOwnFile(folder.get(), "entry", *read));
        struct stat left {};
        EXPECT_EQ(lstat(at.c_str(), &left), 0) << "the newcomer keeps the name";
        EXPECT_EQ(left.st_ino, newcomer.st_ino);
        // Exactly one entry in the folder means the newcomer was not moved aside under another
        // name, and it also covers the folder rows.
        EXPECT_EQ(std::distance(fs::directory_iterator(path), fs::directory_iterator{}), 1);
        fs::remove(old);
    }
}

// Good entries are first published at both the lobby and the invitation place. Each row then
// changes the folder or the entries. Both reads must refuse, and the row's removed line says
// whether the entry is removed or left in place.
TEST_F(StoreTest, RendezvousEntriesAreTrustedOnlyFromThisUsersPrivateFolder) {
    namespace fs = std::filesystem;
    const Invite entry{{"mallory", "Mallory"}, std::string(32, 'e')};
    const std::string folder = GameKitFolders::rendezvousDirectory();
    const std::string lobby = Rendezvous::lobbyPath();
    const std::string invite = Rendezvous::invitePath("alice");
    struct Row {
        const char* name;
        std::function<void()> plant;  // after a good entry was published at both paths
        // The line when the entry, this user's own but none a copy makes, is taken away; none when
        // it is refused and left alone.
        const char* removed = nullptr;
    };
    // This applies the mode to both entries at once. Its chmod results are not checked.
    const auto chmodBoth = [&](mode_t mode) {
        for (const auto& p : {lobby, invite}) chmod(p.c_str(), mode);
    };
    // Rows on the folder's own mode give no removed line, so their entries are refused and kept.
    // Rows on the entries' mode, or that turn the entries into links, expect them removed with the
    // line named.
    const Row rows[] = {
        {"folder open to others", [&] { chmod(folder.c_str(), 0755); }},
        {"folder writable by the group", [&] { chmod(folder.c_str(), 0770); }},
        {"entries writable by others", [&] { chmodBoth(0666); }, "may be written by other users; removed"},
        {"entries writable by the group", [&] { chmodBoth(0620); }, "may be written by other users; removed"},
        // A link of this user's own is followed, as on the way to the data folder.
        {"folder is a link of another account's to a private folder",
         [&] {
             // The real folder is kept under -real, and a link to it takes its name. lchown gives
             // the link itself, not its target, to the other account.
             fs::rename(folder, folder + "-real");
             fs::create_directory_symlink(folder + "-real", folder);
             EXPECT_EQ(lchown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
         }},
        {"entries are links to private files",
         [&] {
             for (const auto& p : {lobby, invite}) {
                 // Each entry is moved to -real and a link to it takes the entry's name, so the
                 // rendezvous read meets a link to a private file.
                 fs::rename(p, p + "-real");
                 fs::create_symlink(p + "-real", p);
             }
         },
         "is a link; the link removed"},
        {"entries belong to another account",
         [&] {
             for (const auto& p : {lobby, invite}) EXPECT_EQ(chown(p.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
         }},
        {"folder belongs to another account", [&] { EXPECT_EQ(chown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0); }},
    };
    testsupport::SkippedRows skipped;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A row that needs another account is skipped when the test cannot switch users.
        // SkippedRows records it and reports it after the loop.
        if (std::string(r.name).find("another account") != std::string::npos && skipped.lacksAnotherAccount(r.name))
            continue;
        // Both trees are cleared so that publish makes a fresh folder, even after a row that
        // turned the folder into a link.
        testsupport::removeTree(folder);
        testsupport::removeTree(folder + "-real");
        ASSERT_TRUE(Rendezvous::publish(lobby, entry));
        ASSERT_TRUE(Rendezvous::publish(invite, entry));
        ASSERT_TRUE(Rendezvous::read(lobby) && Rendezvous::read(invite));
        r.plant();
        // The log is captured only after planting, so the lines checked are the ones the reads
        // write.
        LogCapture log;
        EXPECT_FALSE(Rendezvous::read(lobby));
        EXPECT_FALSE(Rendezvous::read(invite)) << "a planted invitation is never accepted";
        if (r.removed) {
            // A link or a file open to others' writes, of this user's own in the private folder, is
            // no entry: it goes, once, and a link never with the file it names.
            EXPECT_TRUE(log.contains(r.removed));
            // symlink_status looks at the name itself and never follows a link, so a link left
            // behind would still count as existing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(lobby)));
            // For link rows the -real file must still be a regular file. For mode rows no -real
            // was made, so false is expected: with "is a link" true, with "may be written" false.
            const bool link = std::string(r.removed).find("link") != std::string::npos;
            EXPECT_EQ(fs::is_regular_file(fs::symlink_status(lobby + "-real")), link) << "what a link names stays";
            continue;
        }
        EXPECT_TRUE(log.contains("not used")) << "the refusal is logged";
        // A refused entry that is not this user's own, or that lies in a refused folder, stays
        // where it was.
        EXPECT_TRUE(fs::exists(fs::symlink_status(lobby))) << "a file that is not this user's own is left alone";
    }
    // The last row may leave a -real tree, so it is removed once the loop is done.
    testsupport::removeTree(folder + "-real");
    skipped.report();
}

// The invitation watcher looks at the player's invitation place every second. An entry of this
// user's own there that is no acceptable one is dealt with once rather than told of at every look,
// a folder that keeps coming back leaves no trail of folders moved aside, and the lines that entries
// coming back faster still can cause are bounded.
TEST_F(StoreTest, InvitationWatcherDealsWithAnUnacceptableEntryOnce) {
    namespace fs = std::filesystem;
    // It counts each invitation delivered to bob. None of the entries planted here is acceptable,
    // so the count must stay at zero.
    struct Listener : LocalPlayerListener {
        void player(const std::shared_ptr<LocalPlayer>&, const Invite&) override { ++invites; }
        int invites = 0;
    };
    // It writes a well-formed entry from another player and then opens it to everyone's writes
    // with 0666, which the read rules refuse.
    const auto writableByOthers = [](const std::string& p) {
        const Invite entry{{"mallory", "Mallory"}, std::string(32, 'e')};
        Folder(fs::path(p).parent_path().string()).write(fs::path(p).filename().string(), Rendezvous::toJson(entry));
        ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    };
    // It puts a folder holding a file at the entry's place. Such a folder is moved aside rather
    // than destroyed, so each plant could leave one more folder behind.
    const auto folderHoldingAFile = [](const std::string& p) {
        ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
        Folder(p).write("inside", "kept");
    };
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> plant;
        bool again;       // planted again whenever it has gone from its place
        int rounds;       // seconds of the watcher's looks
        int looks;        // looks in each second, the watcher's own one (at its end) among them
        size_t mostLines;
    };
    // In the third row there is one second with 3 × kLinesPerSecond looks. looks − 1 of them are
    // explicit checks, and the last is the watcher's own. At most kLinesPerSecond + 2 lines may
    // come out.
    const Row rows[] = {
        {"own entry writable by others", writableByOthers, false, 30, 1, 1},
        {"folder planted again and again", folderHoldingAFile, true, 30, 1, 1},
        {"own entry writable by others, planted again at each of many looks in one second", writableByOthers, true,
         1, 3 * LogLimiter::kLinesPerSecond, LogLimiter::kLinesPerSecond + 2},  // and the count, and the next second's
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The clock is made per row, and runFor(1.0) below ends each round's second.
        ScopedVirtualClock clock;
        const std::string folder = GameKitFolders::rendezvousDirectory();
        testsupport::removeTree(folder);
        ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(folder));
        const auto bob = gamekittest::signedIn("bob");
        const auto listener = std::make_shared<Listener>();
        bob->registerListener(listener);
        const std::string path = Rendezvous::invitePath("bob");
        int planted = 0;
        // It plants only once unless the row says again, and never while something, even a link,
        // is at the place. So a row set to plant again refills the place only after the watcher
        // has dealt with it.
        const auto plant = [&] {
            if ((planted > 0 && !r.again) || fs::exists(fs::symlink_status(path))) return;
            r.plant(path);
            ++planted;
        };
        LogCapture log;
        for (int round = 0; round < r.rounds; ++round) {
            // Counting starts at 1, so each round makes looks − 1 explicit checks. With looks at
            // 1, as in the first two rows, only the watcher's own look runs, once a second for 30
            // seconds.
            for (int look = 1; look < r.looks; ++look) {
                plant();
                bob->checkForInvitations();
            }
            plant();
            RunLoop::main().runFor(1.0);  // the watcher's own look, and the second's end
        }
        bob->unregisterAllListeners();
        size_t leftOver = 0;
        // Each name in the folder other than the entry's place adds one, because the bool counts
        // as 1 in the sum. A folder moved aside at each plant would push this past 1.
        for (const auto& e : fs::directory_iterator(folder)) leftOver += e.path() != path;
        EXPECT_LE(log.lines().size(), r.mostLines) << planted << " planted";
        EXPECT_LE(leftOver, 1u) << "left beside the entry's place; " << planted << " planted";
        EXPECT_EQ(listener->invites, 0);
        // When the row planted only once, that entry must already be gone after all the looks.
        if (!r.again) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the entry is dealt with";
        }
    }
}

}  // namespace

TEST_F(StoreTest, RendezvousFolderIsInTheUsersOwnFoldersEvenWithoutARuntimeFolder) {
    // A fixed name under /tmp could be made first by another user, who would then keep this user
    // from ever matching; the folder lies where only this user may create it.
    GameKitFolders::setRendezvousDirectory("");
    // Every expected folder lies under root, so the table checks the rules without touching the
    // user's real folders.
    const std::string root = folders.root();
    struct Row {
        const char* name;
        std::optional<std::string> runtime, cache, home;
        std::string expected;
    };
    // XDG_RUNTIME_DIR comes first, then XDG_CACHE_HOME, then .cache under HOME. In the last row
    // both XDG values are relative, so both are passed over, and the folder falls to HOME's
    // .cache.
    const Row rows[] = {
        {"runtime folder", root + "/run", root + "/cache", root + "/home", root + "/run/chess-gamekit"},
        {"cache folder", std::nullopt, root + "/cache", root + "/home", root + "/cache/chess-gamekit"},
        {"home's cache", std::nullopt, std::nullopt, root + "/home", root + "/home/.cache/chess-gamekit"},
        {"relative names are not trusted", "run", "cache", root + "/home", root + "/home/.cache/chess-gamekit"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ScopedEnv runtime("XDG_RUNTIME_DIR", r.runtime), cache("XDG_CACHE_HOME", r.cache), home("HOME", r.home);
        ASSERT_EQ(GameKitFolders::rendezvousDirectory(), r.expected) << "nothing is written outside the test folder";
        // The folder is made by the first publish into it, and lstat then checks that it is a real
        // folder with mode 0700.
        ASSERT_TRUE(Rendezvous::publish(Rendezvous::lobbyPath(), Invite{{"alice", "Alice"}, std::string(32, 'a')}));
        struct stat st {};
        ASSERT_EQ(lstat(r.expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(Rendezvous::read(Rendezvous::lobbyPath()));
        // It is removed so the next row makes its own folder from nothing.
        testsupport::removeTree(r.expected);
    }
}

// ensurePrivateDirectory makes the folder and its missing parent with mode 0700 and logs nothing,
// however many slashes end the name it is given.
TEST_F(StoreTest, GameKitFolderIsMadePrivateWithItsParentsHoweverItsNameEnds) {
    struct Row {
        const char* name;
        std::string asked;
    };
    const std::string made = folders.root() + "/parent/gamekit";
    // The three spellings all name made, so lstat on made checks each one.
    for (const Row& r : {Row{"plain", made}, Row{"trailing slash", made + "/"}, Row{"trailing slashes", made + "//"}}) {
        SCOPED_TRACE(r.name);
        testsupport::removeTree(folders.root() + "/parent");
        LogCapture log;
        EXPECT_TRUE(GameKitFolders::ensurePrivateDirectory(r.asked));
        EXPECT_TRUE(log.lines().empty());
        struct stat st {};
        ASSERT_EQ(lstat(made.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // A link of this user's own to it is followed, as on the way to the data folder, however its
    // name ends: the folder reached is the one made.
    const std::string link = folders.root() + "/parent/link";
    // The link lives beside the folder and is this user's own. Opening it, with or without a
    // trailing slash and with create on or off, must reach the same device and inode as made.
    std::filesystem::create_directory_symlink(made, link);
    struct stat folder {};
    ASSERT_EQ(stat(made.c_str(), &folder), 0);
    for (const std::string& name : {link, link + "/"}) {
        for (const bool create : {false, true}) {
            SCOPED_TRACE(name + (create ? ", made when missing" : ""));
            const OwnedFd opened = GameKitFolders::openPrivateDirectory(name, create);
            struct stat st {};
            ASSERT_TRUE(opened && fstat(opened.get(), &st) == 0);
            EXPECT_TRUE(st.st_dev == folder.st_dev && st.st_ino == folder.st_ino);
        }
    }
}

// Mallory's entry is published first, and that folder is then renamed to decoy. Alice's entry goes
// into a new folder. The hook swaps that new folder for a link to decoy right after the check. For
// each action, the checked folder must change as expected and decoy must still hold mallory.
TEST_F(StoreTest, RendezvousFolderSwappedForALinkAfterItsCheckIsNeverUsed) {
    // Another copy of this user's program swaps the folder for a link to a folder of its own right
    // after the folder was checked; what is read, written or removed is still the checked folder.
    namespace fs = std::filesystem;
    const std::string folder = GameKitFolders::rendezvousDirectory();
    const std::string decoy = folders.root() + "/decoy";
    const std::string lobby = Rendezvous::lobbyPath();
    const Invite alice{{"alice", "Alice"}, std::string(32, 'a')};
    const Invite mallory{{"mallory", "Mallory"}, std::string(32, 'e')};
    // This gives the sender id in a folder's lobby.json. When there is none, value_or falls back
    // to Invite{}, whose id the withdraw row expects to be the empty string.
    const auto entryIn = [&](const std::string& where) {
        return Rendezvous::fromJson(Folder(where).read("lobby.json")).value_or(Invite{}).sender.playerID;
    };
    struct Row {
        const char* name;
        std::function<void()> act;
        std::string checkedFolderHolds, decoyHolds;
        bool checkedFolderEmpty = false;
    };
    const Row rows[] = {
        {"read", [&] { EXPECT_EQ(Rendezvous::read(lobby).value_or(Invite{}).sender.playerID, "alice"); }, "alice",
         "mallory"},
        {"withdraw", [&] { Rendezvous::withdraw(lobby, alice.token); }, "", "mallory"},
        {"withdraw with the decoy's token", [&] { Rendezvous::withdraw(lobby, mallory.token); }, "alice", "mallory"},
        {"publish", [&] { EXPECT_TRUE(Rendezvous::publish(lobby, alice)); }, "alice", "mallory", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const auto& p : {folder, folder + "-checked", decoy}) testsupport::removeTree(p);
        ASSERT_TRUE(Rendezvous::publish(lobby, mallory));
        fs::rename(folder, decoy);
        ASSERT_TRUE(Rendezvous::publish(lobby, alice));
        // Only the publish row empties the checked folder first, since a publish cannot take a
        // place that is already held.
        if (r.checkedFolderEmpty) Rendezvous::withdraw(lobby, alice.token);
        // The hook is set before each act and runs inside it, once the folder has passed its
        // check.
        GameKitFolders::setFolderCheckedHookForTesting([&] {
            fs::rename(folder, folder + "-checked");
            fs::create_directory_symlink(decoy, folder);
        });
        r.act();
        // The folder must be a link by now, which shows that the hook really ran during the act.
        ASSERT_TRUE(fs::is_symlink(folder)) << "the folder was swapped";
        EXPECT_EQ(entryIn(folder + "-checked"), r.checkedFolderHolds);
        EXPECT_EQ(entryIn(decoy), r.decoyHolds);
    }
    for (const auto& p : {folder, folder + "-checked", decoy}) testsupport::removeTree(p);
}

// The rendezvous and store folders lie two levels below above. Each row makes above open to
// another user in one way, and expects either both folders in use or neither one, with the reason
// in the log.
TEST_F(StoreTest, GameKitFoldersAreUsedOnlyWhereNoOtherUserCanChangeTheirPath) {
    // Another user who can rename a folder on the way to the rendezvous or the store folder could
    // put a folder of theirs, or a link to one, in its place: neither is used then. A sticky folder
    // on the way is fine where the entry in it is this user's.
    namespace fs = std::filesystem;
    struct Row {
        const char* name;
        // make returns false when the file system keeps no access lists. The row is then skipped
        // with kNoAccessLists.
        std::function<bool(const std::string& above)> make;  // false: the file system keeps no access lists
        std::string why;                                      // empty when the folders are used
        bool another = false;                                 // gives a folder to another account
    };
    const std::string other = testsupport::otherUserName();
    const Row rows[] = {
        {"in another user's folder",
         [&](const std::string& above) {
             EXPECT_EQ(chown(above.c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
             return true;
         },
         "above it belongs to " + other, true},
        {"in a folder anyone may write", [](const std::string& above) { return testsupport::setMode(above, 0777); },
         "other users can write into the folder "},
        {"in a sticky folder anyone may write, as this user's entry",
         [](const std::string& above) { return testsupport::setMode(above, 01777); }, ""},
        {"under a folder whose access list lets another user write",
         [](const std::string& above) { return testsupport::grantWriteTo(above, testsupport::otherUid()); },
         other + " can write into the folder "},
        // As $XDG_RUNTIME_DIR can be: the link's maker chooses where two searches meet.
        {"through another user's link in a sticky folder, to private folders of this user's",
         [&](const std::string& above) {
             // A sticky folder open to all is made in above. run and data move to real-run and
             // real-data. Links in sticky, owned by the other account, point back to them, and
             // above/run and above/data point into sticky. The reason then names /sticky/run.
             fs::create_directory(above + "/sticky");
             testsupport::setMode(above + "/sticky", 01777);
             for (const std::string level : {"run", "data"}) {
                 fs::rename(above + "/" + level, above + "/real-" + level);
                 fs::create_symlink("../real-" + level, above + "/sticky/" + level);
                 fs::create_symlink("sticky/" + level, above + "/" + level);
                 EXPECT_EQ(lchown((above + "/sticky/" + level).c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
             }
             return true;
         },
         "/sticky/run on the way to it belongs to " + other, true},
    };
    testsupport::SkippedRows skipped;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.another && skipped.lacksAnotherAccount(r.name)) continue;
        // Two levels below the folder the row changes, so that more than the last level is checked.
        const std::string above = folders.root() + "/" + r.name;
        const std::string rendezvous = above + "/run/chess-gamekit", store = above + "/data/gamekit";
        // run and data start private and above is set to 0755, so only what the row changes can
        // make the path open to others.
        ASSERT_TRUE(Folders::ensurePrivateDirectory(above + "/run") && Folders::ensurePrivateDirectory(above + "/data"));
        ASSERT_EQ(chmod(above.c_str(), 0755), 0);
        if (!r.make(above) && skipped.skip(r.name, testsupport::kNoAccessLists)) continue;
        GameKitFolders::setRendezvousDirectory(rendezvous);
        GameKitFolders::setStoreDirectory(store);
        LogCapture log;
        const bool published = Rendezvous::publish(Rendezvous::lobbyPath(), Invite{{"alice", "Alice"}, std::string(32, 'a')});
        std::optional<GameKitError> error;
        bool reported = false;
        Leaderboard::reportScore("wins", "alice", 5, [&](std::optional<GameKitError> e) { error = e, reported = true; });
        ASSERT_TRUE(pumpUntil([&] { return reported; }));
        PlayerDirectory::remember({"bob", "Bob"});
        // A row with no reason is expected to be in use. Then the publish succeeds, the report has
        // no error, and every folder and file exists. Otherwise none of them exists.
        const bool used = r.why.empty();
        EXPECT_EQ(published, used);
        EXPECT_EQ(!error, used);
        // Nothing is made on a path before its check: a folder refused is not made either.
        for (const auto& file : {rendezvous, store, rendezvous + "/lobby.json", store + "/scores.json", store + "/players.json"})
            EXPECT_EQ(fs::exists(file), used) << file;
        if (used) continue;
        // A refusal writes the general line and also the row's reason, which names the folder or
        // the other user.
        EXPECT_TRUE(log.contains("GameKit folder is not private to this user; not used"));
        EXPECT_TRUE(log.contains(r.why));
    }
    skipped.report();
}

// The hook renames the checked store folder to -checked and makes a new, empty folder under the
// store's name. A score report or a remembered player must then land in -checked.
TEST_F(StoreTest, StoreFolderSwappedAfterItsCheckIsNeverWritten) {
    // Another copy of this user's program swaps the store folder for another folder right after
    // the folder was checked; scores and known players still go into the checked folder.
    namespace fs = std::filesystem;
    const std::string store = GameKitFolders::storeDirectory(), checked = store + "-checked";
    struct Row {
        const char* name;
        std::function<void()> act;
        const char* file;
    };
    const Row rows[] = {
        {"score",
         [] {
             bool done = false;
             Leaderboard::reportScore("wins", "alice", 5, [&](std::optional<GameKitError> e) {
                 EXPECT_FALSE(e);
                 done = true;
             });
             ASSERT_TRUE(pumpUntil([&] { return done; }));
         },
         "scores.json"},
        {"known player", [] { PlayerDirectory::remember({"bob", "Bob"}); }, "players.json"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both folders are cleared and the store is made again, so each row checks a fresh swap.
        for (const auto& p : {store, checked}) testsupport::removeTree(p);
        ASSERT_TRUE(GameKitFolders::ensurePrivateDirectory(store));
        GameKitFolders::setFolderCheckedHookForTesting([&] {
            fs::rename(store, checked);
            ASSERT_EQ(mkdir(store.c_str(), 0700), 0);
        });
        r.act();
        ASSERT_TRUE(fs::exists(checked)) << "the folder was swapped";
        // The folder made by the hook must still be empty, and the row's file must be in the
        // folder that was checked.
        EXPECT_TRUE(fs::is_empty(store)) << "nothing is written into the folder put in its place";
        EXPECT_TRUE(fs::exists(checked + "/" + r.file));
    }
}
