#include "services/DataManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

#include "platform/data/Database.h"
#include "platform/data/Statement.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"
#include "tests/services/FaultyDisk.h"
#include "tests/support/ClockWithAlarm.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

using platform::Database;
using platform::Statement;

namespace {

void fillGame(GameState& g) {
    g.setGameMode(1);
    g.setPlayer1Color(2);
    g.setStartPlayer(1);
    g.setGameStartedAndEnded(false);
    g.setMoves("W[e2>e4] B[e7>e5]");
    g.setDifficulty(8);
    g.setDifficultyMode(2);
    g.setGameState(2);
    g.setGameResult(1);
    g.setInitialDuration(12.5);
    g.setInitialDuration1(7.25);
    g.setInitialDuration2(5.0);
}

int64_t scalar(const std::string& path, const std::string& sql) {
    auto db = Database::open(path, false);
    if (!db) return -1;
    auto s = db->prepare(sql);
    return s && s->step() == Statement::Step::Row ? s->int64At(0) : -1;
}

// Stores a game of `moves` in the store of `folder`, as another copy of the game would; whether it did.
bool storeAGame(const std::string& folder, const std::string& moves) {
    DataManager maker(folder);
    auto game = maker.createGameState();
    game->setMoves(moves);
    return maker.saveGameState(game);
}

// A copy of the game that starts on `folder`, finds no game there to restore, and saves one of its
// own (fillGame): whether it found none and saved.
bool startsAnewAndSaves(const std::string& folder) {
    DataManager manager(folder);
    if (manager.loadGameState()) return false;
    auto game = manager.createGameState();
    fillGame(*game);
    return manager.saveGameState(game);
}

int countAside(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().starts_with("Checkers.sqlite.damaged-")) ++n;
    }
    return n;
}

}  // namespace

class DataManagerTest : public ::testing::Test {
protected:
    std::string store() const { return temp.file("Checkers.sqlite"); }
    static std::string store(const Folder& folder) { return folder.file("Checkers.sqlite"); }
    int64_t records() const { return scalar(store(), "SELECT count(*) FROM GameState"); }
    static int64_t records(const Folder& folder) {
        return scalar(folder.file("Checkers.sqlite"), "SELECT count(*) FROM GameState");
    }

    platform::ScopedVirtualClock clock;
    TempFolder temp;
};

namespace {

std::vector<std::string> linesContaining(const std::vector<std::string>& lines, const std::string& fragment) {
    std::vector<std::string> found;
    for (const auto& l : lines) {
        if (l.find(fragment) != std::string::npos) found.push_back(l);
    }
    return found;
}

std::optional<std::string> storedMoves(const std::string& store) {
    auto db = Database::open(store, false);
    auto s = db ? db->prepare("SELECT moves FROM GameState") : nullptr;
    if (!s || s->step() != Statement::Step::Row) return std::nullopt;
    return s->textAt(0);
}

// A copy of the game running on a data folder: it holds the folder's lock (and so has made the
// folder), or, where `locked` is false, none, as a run of the tests may, and has saved its game once.
struct RunningCopy {
    explicit RunningCopy(const std::string& folder, bool locked = true)
        : lock(locked ? platform::InstanceLock::acquire(folder) : nullptr),
          manager(folder),
          game(manager.createGameState()) {
        fillGame(*game);
        saved = (lock || !locked) && manager.saveGameState(game);
    }
    std::unique_ptr<platform::InstanceLock> lock;
    DataManager manager;
    std::shared_ptr<GameState> game;
    bool saved = false;
};

// Another copy of the game that starts on `folder` while a copy runs whose lock file has gone: it
// takes a lock file of its own, restores the game stored there (when there is one) and stores
// `moves`; it runs for as long as the object lives. It names the folder "<folder>/.", so that this
// process's register of locks tells the two copies apart as two processes would be.
struct AnotherCopy {
    AnotherCopy(const Folder& folder, const std::string& moves)
        : lock(platform::InstanceLock::acquire(folder.path() + "/.")), manager(folder.path() + "/.") {
        game = manager.loadGameState();
        if (game) restored = game->moves();
        if (!game) game = manager.createGameState();
        game->setMoves(moves);
        game->setInitialDuration1(6.8);
        saved = lock && manager.saveGameState(game);
    }
    std::unique_ptr<platform::InstanceLock> lock;
    DataManager manager;
    std::shared_ptr<GameState> game;
    std::optional<std::string> restored;  // the moves of the game it restored
    bool saved = false;                   // whether it stored its game
};

// Such a copy that stores its game and ends; whether it stored it.
bool anotherCopyCameAndWent(const Folder& folder, const std::string& moves) {
    return AnotherCopy(folder, moves).saved;
}

// The stores another copy left that are kept beside the store.
std::vector<std::string> otherCopyStores(const Folder& folder) {
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with("Checkers.sqlite.other-copy-")) aside.push_back(entry.path());
    }
    return aside;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another program writing the store was killed half-way through a transaction (`change`): the
// store holds pages of the transaction, and its journal, beside it, what they were (a hot journal),
// as a kill leaves them. The store stays the same file.
void leaveAHotJournal(const std::string& store,
                      const std::string& change = "UPDATE GameState SET moves = '" + std::string(20000, 'x') + "'") {
    std::string crashed;
    std::string journal;
    {
        auto db = Database::open(store, false);
        ASSERT_TRUE(db && db->execute("PRAGMA cache_size = 1") && db->execute("BEGIN"));
        ASSERT_TRUE(db->execute(change));
        crashed = bytesOf(store);
        journal = bytesOf(store + "-journal");
        ASSERT_FALSE(journal.empty());
    }
    // The connection rolled back as it closed; the file is put back as the kill left it.
    const platform::OwnedFd fd(::open(store.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    ASSERT_TRUE(fd && platform::writeAll(fd.get(), crashed));
    std::ofstream(store + "-journal", std::ios::binary) << journal;
}

// Another program turns the store to write-ahead mode, stores `moves` and is killed: its commit
// stays in the log, and the header's change counter never moves for it.
void killedWritingAheadInto(const std::string& store, const std::string& moves) {
    const pid_t child = ::fork();
    if (child == 0) {
        auto db = Database::open(store, false);
        if (!db || !db->execute("PRAGMA journal_mode = WAL") ||
            !db->execute("UPDATE GameState SET moves = '" + moves + "'")) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    ASSERT_TRUE(std::filesystem::exists(store + "-wal"));
}

// The journal mode the store's header is in: 1 for a rollback journal, 2 for write-ahead.
int headerJournalMode(const std::string& store) {
    const std::string header = bytesOf(store).substr(0, 20);
    return header.size() == 20 ? header[18] : -1;
}

}  // namespace

TEST_F(DataManagerTest, AFirstLaunchStoresOneRecordThatReopensWithAllAttributes) {
    auto manager = std::make_unique<DataManager>(temp.path());
    EXPECT_EQ(manager->applicationDocumentsDirectory(), temp.path());
    EXPECT_EQ(manager->loadGameState(), nullptr);
    auto game = manager->createGameState();
    fillGame(*game);
    ASSERT_TRUE(manager->saveGameState(game));
    ASSERT_TRUE(game->snapshotDate().has_value());
    EXPECT_DOUBLE_EQ(*game->snapshotDate(), clock->wallTime());
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(scalar(store(), "PRAGMA user_version"), DataManager::kSchemaVersion);
    GameStateValues saved = game->values();
    manager.reset();

    DataManager reopened(temp.path());
    auto loaded = reopened.loadGameState();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->values(), saved);
    EXPECT_EQ(loaded->moves(), "W[e2>e4] B[e7>e5]");
    EXPECT_EQ(loaded->gameStartedAndEnded(), false);
    EXPECT_EQ(loaded->initialDuration1(), 7.25);
    EXPECT_FALSE(loaded->turnPlayer().has_value());
    EXPECT_FALSE(loaded->hasChanges());
    // Loading again gives the same record, not a second copy.
    EXPECT_EQ(reopened.loadGameState(), loaded);
}

TEST_F(DataManagerTest, AnUnchangedSaveWritesNothingAndAChangedOneUpdatesTheOneRecord) {
    DataManager manager(temp.path());
    auto game = manager.createGameState();
    fillGame(*game);
    ASSERT_TRUE(manager.saveGameState(game));
    double firstDate = *game->snapshotDate();
    auto bytesBefore = temp.read("Checkers.sqlite");

    clock->advance(60);
    fillGame(*game);  // the same values again are no change
    EXPECT_FALSE(game->hasChanges());
    ASSERT_TRUE(manager.saveGameState(game));
    EXPECT_EQ(*game->snapshotDate(), firstDate);
    EXPECT_EQ(temp.read("Checkers.sqlite"), bytesBefore);

    game->setMoves("W[e2>e4]");
    game->setGameState(std::nullopt);
    ASSERT_TRUE(manager.saveGameState(game));
    EXPECT_DOUBLE_EQ(*game->snapshotDate(), firstDate + 60);
    EXPECT_EQ(records(), 1);
    DataManager reopened(temp.path());
    auto loaded = reopened.loadGameState();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->moves(), "W[e2>e4]");
    EXPECT_FALSE(loaded->gameState().has_value());
}

TEST_F(DataManagerTest, AnOlderStoreGainsTheMissingAttributesAndKeepsItsValues) {
    {
        auto db = Database::open(store(), true);
        ASSERT_TRUE(db->execute(
            "CREATE TABLE GameState (id INTEGER PRIMARY KEY, gameMode INTEGER, moves TEXT, gameState INTEGER)"));
        ASSERT_TRUE(db->execute("INSERT INTO GameState (gameMode, moves, gameState) VALUES (2, 'W[d2>d4]', 2)"));
    }
    {
        DataManager manager(temp.path());
        auto game = manager.loadGameState();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->gameMode(), 2);
        EXPECT_EQ(game->moves(), "W[d2>d4]");
        EXPECT_EQ(game->gameState(), 2);
        EXPECT_FALSE(game->initialDuration1().has_value());
        game->setInitialDuration1(3.5);
        ASSERT_TRUE(manager.saveGameState(game));
    }
    EXPECT_EQ(scalar(store(), "PRAGMA user_version"), DataManager::kSchemaVersion);
    DataManager reopened(temp.path());
    auto game = reopened.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->initialDuration1(), 3.5);
    EXPECT_EQ(game->moves(), "W[d2>d4]");
    EXPECT_EQ(records(), 1);
}

TEST_F(DataManagerTest, WithSeveralRecordsTheFirstIsLoaded) {
    {
        DataManager manager(temp.path());
        ASSERT_TRUE(manager.isPersistent());
    }
    {
        auto db = Database::open(store(), false);
        ASSERT_TRUE(db->execute("INSERT INTO GameState (moves) VALUES ('first')"));
        ASSERT_TRUE(db->execute("INSERT INTO GameState (moves) VALUES ('second')"));
    }
    DataManager manager(temp.path());
    auto game = manager.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->moves(), "first");
}

TEST_F(DataManagerTest, DamagedStoresAreSetAsideAndTheGameGoesOn) {
    // A real store cut short stands for a file damaged half-way through a write.
    std::string truncated;
    {
        TempFolder other;
        DataManager manager(other.path());
        auto game = manager.createGameState();
        fillGame(*game);
        game->setMoves(std::string(20000, 'x'));  // spread over several pages
        ASSERT_TRUE(manager.saveGameState(game));
        std::string whole = other.read("Checkers.sqlite");
        truncated = whole.substr(0, whole.size() / 2);
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool setAside;
    };
    const Case cases[] = {
        {"garbage", std::string(5000, '\x5a'), true},
        {"truncated", truncated, true},
        {"zero length", "", false},  // SQLite reads an empty file as an empty store
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("Checkers.sqlite", c.bytes);
        folder.write("Checkers.sqlite-journal", "");
        platform::LogCapture log;

        DataManager manager(folder.path());
        EXPECT_EQ(manager.loadGameState(), nullptr);
        EXPECT_EQ(log.contains("is moved aside to " + folder.file("Checkers.sqlite.damaged-")), c.setAside);
        auto game = manager.createGameState();
        fillGame(*game);
        EXPECT_TRUE(manager.saveGameState(game));
        EXPECT_TRUE(manager.isPersistent());

        EXPECT_EQ(countAside(folder.path()), c.setAside ? 2 : 0);  // the store and its journal
        if (c.setAside) {
            for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
                auto name = e.path().filename().string();
                if (name.starts_with("Checkers.sqlite.damaged-") && !name.ends_with("-journal")) {
                    EXPECT_EQ(folder.read(name), c.bytes);  // kept, never deleted
                }
            }
        }
        DataManager reopened(folder.path());
        auto loaded = reopened.loadGameState();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->moves(), "W[e2>e4] B[e7>e5]");
        EXPECT_EQ(scalar(folder.file("Checkers.sqlite"), "SELECT count(*) FROM GameState"), 1);
    }
}

TEST_F(DataManagerTest, WithoutAWritableFolderTheGameRunsUnsaved) {
    temp.write("documents", "a file where the folder should be");
    platform::LogCapture log;
    DataManager manager(temp.file("documents"));
    EXPECT_EQ(manager.loadGameState(), nullptr);
    auto game = manager.createGameState();
    fillGame(*game);
    EXPECT_FALSE(manager.saveGameState(game));
    EXPECT_FALSE(manager.isPersistent());
    EXPECT_TRUE(log.contains("Unresolved error"));
    EXPECT_EQ(game->moves(), "W[e2>e4] B[e7>e5]");
    EXPECT_TRUE(game->hasChanges());
}

TEST_F(DataManagerTest, AFailedSaveKeepsTheChangesForTheNextSave) {
    FaultyDisk disk;
    DataManager manager(temp.path());
    auto game = manager.createGameState();
    fillGame(*game);
    ASSERT_TRUE(manager.saveGameState(game));

    platform::LogCapture log;
    disk.full = true;
    game->setMoves("W[g1>f3]");
    EXPECT_FALSE(manager.saveGameState(game));
    EXPECT_TRUE(log.contains("Database error"));
    EXPECT_TRUE(game->hasChanges());

    disk.full = false;
    EXPECT_TRUE(manager.saveGameState(game));
    EXPECT_FALSE(game->hasChanges());
    EXPECT_EQ(records(), 1);
    DataManager reopened(temp.path());
    auto loaded = reopened.loadGameState();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->moves(), game->moves());
    EXPECT_EQ(loaded->difficulty(), 8);
}

TEST_F(DataManagerTest, TheSharedManagerUsesTheDataFolder) {
    platform::Folders::setDataDirectoryOverride(temp.path() + "/data");
    DataManager::resetInstance();
    auto manager = DataManager::instance();
    EXPECT_EQ(manager, DataManager::instance());
    EXPECT_EQ(manager->storePath(), temp.path() + "/data/Checkers.sqlite");
    DataManager::resetInstance();
    platform::Folders::setDataDirectoryOverride("");
}

TEST_F(DataManagerTest, AnUnreadableRecordTableIsSetAsideRatherThanJoinedByASecondRecord) {
    DataManager manager(temp.path());
    ASSERT_TRUE(manager.isPersistent());
    {
        // The table turns into something that no longer reads, behind the manager's back.
        auto db = Database::open(store(), false);
        ASSERT_TRUE(db->execute("DROP TABLE GameState"));
        ASSERT_TRUE(db->execute("CREATE TABLE Gone (x)"));
        ASSERT_TRUE(db->execute("CREATE VIEW GameState AS SELECT x FROM Gone"));
        ASSERT_TRUE(db->execute("DROP TABLE Gone"));
    }
    platform::LogCapture log;
    EXPECT_EQ(manager.loadGameState(), nullptr);
    EXPECT_TRUE(log.contains("is moved aside to"));
    EXPECT_EQ(countAside(temp.path()), 1);

    auto game = manager.createGameState();
    fillGame(*game);
    ASSERT_TRUE(manager.saveGameState(game));
    EXPECT_EQ(records(), 1);
}

// Another program keeps the store locked as the game starts. A lock let go within the start's
// wait costs nothing: the game is restored and saved. One held past it leaves the store as it
// is, not set aside, and this run writes nothing, so the game is there again at the next start.
TEST_F(DataManagerTest, ALockedStoreIsWaitedForAtStartAndOtherwiseLeftAsItIs) {
    struct Case {
        const char* name;
        double releasedAfter;  // seconds after the start; past the wait = held all along
    };
    for (Case c : {Case{"let go after 4 s", 4.0}, Case{"held past the wait", 1000.0}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("Checkers.sqlite");
        {
            DataManager first(folder.path());
            auto game = first.createGameState();
            fillGame(*game);
            ASSERT_TRUE(first.saveGameState(game));
        }
        const std::string bytes = folder.read("Checkers.sqlite");
        auto locker = Database::open(path, false);
        ASSERT_TRUE(locker && locker->execute("BEGIN EXCLUSIVE"));
        auto clock = std::make_shared<ClockWithAlarm>();
        auto previous = platform::Clock::install(clock);
        const double start = clock->now();
        clock->alarmAt = start + c.releasedAfter;
        clock->alarm = [&] { ASSERT_TRUE(locker->execute("ROLLBACK")); };
        const bool released = c.releasedAfter < DataManager::kStartBusyWait;
        {
            platform::LogCapture log;
            DataManager manager(folder.path());
            auto game = manager.loadGameState();
            EXPECT_EQ(manager.isPersistent(), released);
            EXPECT_EQ(log.contains("in use by another program"), !released);
            if (released) {
                ASSERT_NE(game, nullptr);
                EXPECT_EQ(game->moves(), "W[e2>e4] B[e7>e5]");
                EXPECT_GE(clock->now() - start, c.releasedAfter);
                game->setMoves("W[e2>e4] B[e7>e5] W[g1>f3]");
                EXPECT_TRUE(manager.saveGameState(game));
            } else {
                EXPECT_EQ(game, nullptr);
                EXPECT_GE(clock->now() - start, DataManager::kStartBusyWait);
                auto fresh = manager.createGameState();
                fillGame(*fresh);
                fresh->setMoves("W[d2>d4]");
                EXPECT_FALSE(manager.saveGameState(fresh));
            }
        }
        platform::Clock::install(previous);
        if (!released) {
            ASSERT_TRUE(locker->execute("ROLLBACK"));
        }
        locker.reset();
        EXPECT_EQ(countAside(folder.path()), 0);
        if (!released) {
            EXPECT_EQ(folder.read("Checkers.sqlite"), bytes);
        }
        DataManager next(folder.path());
        auto loaded = next.loadGameState();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->moves(), released ? "W[e2>e4] B[e7>e5] W[g1>f3]" : "W[e2>e4] B[e7>e5]");
    }
}

// A store that cannot be written now (a write-protected file, a full disk), of an older schema or
// of this one, is read as it is, so the game is restored; every save tries again and the first
// that can write stores the whole game and brings the store up to date.
TEST_F(DataManagerTest, AStoreThatCannotBeWrittenIsRestoredAndSavedOnceItCanBe) {
    enum class Fault { ReadOnly, Full };
    struct Case {
        Fault fault;
        bool current;  // the store already has this version's schema
    };
    for (Case c : {Case{Fault::ReadOnly, false}, Case{Fault::Full, false}, Case{Fault::ReadOnly, true},
                   Case{Fault::Full, true}}) {
        const Fault fault = c.fault;
        SCOPED_TRACE(std::string(fault == Fault::ReadOnly ? "read-only" : "full disk") +
                     (c.current ? ", current schema" : ", older schema"));
        TempFolder folder;
        const std::string path = folder.file("Checkers.sqlite");
        if (c.current) {
            DataManager maker(folder.path());
            ASSERT_TRUE(maker.isPersistent());
        }
        {
            auto db = Database::open(path, true);
            if (!c.current) {
                ASSERT_TRUE(db->execute("CREATE TABLE GameState (id INTEGER PRIMARY KEY, gameMode INTEGER, "
                                        "moves TEXT, difficulty INTEGER)"));
            }
            ASSERT_TRUE(db->execute("INSERT INTO GameState (gameMode, moves, difficulty) VALUES (2, 'W[e2>e4]', 5)"));
        }
        const std::string bytes = folder.read("Checkers.sqlite");
        FaultyDisk disk;
        (fault == Fault::ReadOnly ? disk.readOnly : disk.full) = true;
        platform::LogCapture log;
        DataManager manager(folder.path());
        auto game = manager.loadGameState();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->moves(), "W[e2>e4]");
        EXPECT_EQ(game->gameMode(), 2);
        EXPECT_EQ(game->difficulty(), 5);
        EXPECT_EQ(game->player1Color(), std::nullopt);
        EXPECT_TRUE(manager.isPersistent());  // the game screen goes on saving

        game->setMoves("W[e2>e4] B[e7>e5]");
        EXPECT_FALSE(manager.saveGameState(game));
        EXPECT_TRUE(game->hasChanges());
        EXPECT_EQ(countAside(folder.path()), 0);
        EXPECT_EQ(folder.read("Checkers.sqlite"), bytes);

        disk.readOnly = disk.full = false;
        game->setMoves("W[e2>e4] B[e7>e5] W[g1>f3]");
        EXPECT_TRUE(manager.saveGameState(game));
        EXPECT_FALSE(game->hasChanges());
        game->setPlayer1Color(1);
        EXPECT_TRUE(manager.saveGameState(game));
        DataManager reopened(folder.path());
        auto loaded = reopened.loadGameState();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->moves(), "W[e2>e4] B[e7>e5] W[g1>f3]");
        EXPECT_EQ(loaded->player1Color(), 1);
        EXPECT_EQ(loaded->difficulty(), 5);
        EXPECT_EQ(scalar(path, "SELECT count(*) FROM GameState"), 1);
        EXPECT_EQ(scalar(path, "PRAGMA user_version"), DataManager::kSchemaVersion);
    }
}

// A run that may not write the data folder (a screenshot run, a folder whose lock cannot be had)
// reads the game and never creates, migrates, saves or sets aside anything.
TEST_F(DataManagerTest, ARunThatMayNotWriteTheFolderOnlyReads) {
    {
        DataManager first(temp.path());
        auto game = first.createGameState();
        fillGame(*game);
        ASSERT_TRUE(first.saveGameState(game));
    }
    TempFolder empty;
    TempFolder damaged;
    damaged.write("Checkers.sqlite", std::string(5000, 'Z'));
    const std::string bytes = temp.read("Checkers.sqlite");
    struct ReadOnlyRun {
        ReadOnlyRun() { platform::Folders::setDataWritable(false); }
        ~ReadOnlyRun() { platform::Folders::setDataWritable(true); }
    };
    auto run = std::make_unique<ReadOnlyRun>();
    DataManager manager(temp.path());
    auto game = manager.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->moves(), "W[e2>e4] B[e7>e5]");
    EXPECT_FALSE(manager.isPersistent());
    game->setMoves("W[d2>d4]");
    EXPECT_FALSE(manager.saveGameState(game));
    EXPECT_EQ(manager.keepUnreplayableHistory("W[e2>e5]"), std::nullopt);

    DataManager none(empty.path());
    EXPECT_EQ(none.loadGameState(), nullptr);
    DataManager broken(damaged.path());
    EXPECT_EQ(broken.loadGameState(), nullptr);
    run.reset();

    EXPECT_EQ(temp.read("Checkers.sqlite"), bytes);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    EXPECT_EQ(countAside(damaged.path()), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

// Something at the store path that is a folder, a pipe or a device of this user's is never opened
// (a pipe would block the start): it stays as it is, one line says why, and the run does not save.
TEST_F(DataManagerTest, AStorePathThatIsNoFileIsLeftAloneWithOneLineAndNothingSaved) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { fs::create_directory(p); }},
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"pipe for a journal", [](const std::string& p) {
             Folder(fs::path(p).parent_path().string()).write("Checkers.sqlite", "");
             ASSERT_EQ(::mkfifo((p + "-journal").c_str(), 0644), 0);
         }},
    };
    for (bool writableRun : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writableRun ? "" : ", reading run"));
            TempFolder folder;
            const std::string path = folder.file("Checkers.sqlite");
            c.plant(path);
            platform::Folders::setDataWritable(writableRun);
            platform::LogCapture log;
            {
                DataManager manager(folder.path());
                EXPECT_EQ(manager.loadGameState(), nullptr);
                EXPECT_FALSE(manager.isPersistent());
                auto game = manager.createGameState();
                fillGame(*game);
                EXPECT_FALSE(manager.saveGameState(game));
                EXPECT_EQ(manager.keepUnreplayableHistory("W[e2>e5]").has_value(), false);
            }
            platform::Folders::setDataWritable(true);
            auto lines = log.lines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("is not a stored game") != l.npos; }),
                      1);
            const bool journal = std::string(c.name) == "pipe for a journal";
            fs::file_status status = fs::symlink_status(journal ? path + "-journal" : path);
            EXPECT_TRUE(fs::exists(status));
            EXPECT_FALSE(fs::is_regular_file(status));
            EXPECT_EQ(countAside(folder.path()), 0);
            if (!journal) {
                EXPECT_FALSE(fs::exists(path + "-journal"));
            }
        }
    }
}

namespace {

// The entries of `folder` whose names begin with `prefix`.
std::vector<std::string> entriesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path().filename().string());
    }
    return found;
}

std::string linkTarget(const std::string& path) {
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

}  // namespace

// A link at the store's name, or at a file beside it, is not this user's store: SQLite opens
// nothing through it, so it is neither read as the game nor written, whatever it leads to (another
// store, a database of other tables, a folder, nothing, itself). A run that may write moves the
// link aside as the link, says so in one line and goes on with a store of its own; a run that only
// reads shows a new game and leaves it. What the link leads to keeps every byte, and nothing is
// made beside it.
TEST_F(DataManagerTest, ALinkAtTheStoresNameIsNeitherReadNorWrittenAndIsMovedAside) {
    namespace fs = std::filesystem;
    TempFolder elsewhere;
    ASSERT_TRUE(storeAGame(elsewhere.path(), "W[d2>d4]"));
    {
        auto db = Database::open(elsewhere.file("notes.db"), true);
        ASSERT_TRUE(db->execute("CREATE TABLE notes (body TEXT)"));
        ASSERT_TRUE(db->execute("INSERT INTO notes VALUES ('private')"));
    }
    fs::create_directory(elsewhere.file("folder"));
    elsewhere.write("journal", std::string(4096, 'J'));
    const auto before = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(elsewhere.path())) {
            const auto name = e.path().filename().string();
            files[name] = fs::is_regular_file(e.symlink_status()) ? elsewhere.read(name) : "";
        }
        return files;
    };
    const auto elsewhereBefore = before();
    struct Case {
        const char* name;
        const char* entry;  // the entry that is a link
        std::string target;
    };
    const Case cases[] = {
        {"a link to another stored game", "Checkers.sqlite", elsewhere.file("Checkers.sqlite")},
        {"a link to a database of other tables", "Checkers.sqlite", elsewhere.file("notes.db")},
        {"a link to a folder", "Checkers.sqlite", elsewhere.file("folder")},
        {"a link to nothing", "Checkers.sqlite", elsewhere.file("gone")},
        {"a link to itself", "Checkers.sqlite", "Checkers.sqlite"},
        {"a link for the journal", "Checkers.sqlite-journal", elsewhere.file("journal")},
    };
    for (bool writableRun : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writableRun ? "" : ", reading run"));
            TempFolder folder;
            const bool journal = std::string(c.entry) != "Checkers.sqlite";
            if (journal) {
                RunningCopy earlier(folder.path(), false);
                ASSERT_TRUE(earlier.saved);
            }
            fs::create_symlink(c.target, folder.file(c.entry));
            platform::Folders::setDataWritable(writableRun);
            platform::LogCapture log;
            {
                DataManager manager(folder.path());
                const auto loaded = manager.loadGameState();
                if (journal && writableRun) {
                    ASSERT_NE(loaded, nullptr);
                    EXPECT_EQ(loaded->moves(), "W[e2>e4] B[e7>e5]");
                } else {
                    EXPECT_EQ(loaded, nullptr);
                }
                EXPECT_EQ(manager.isPersistent(), writableRun);
                auto game = loaded ? loaded : manager.createGameState();
                fillGame(*game);
                for (const char* moves : {"W[c2>c4]", "W[c2>c4] B[e7>e5]"}) {
                    game->setMoves(moves);
                    EXPECT_EQ(manager.saveGameState(game), writableRun);
                }
            }
            platform::Folders::setDataWritable(true);
            EXPECT_TRUE(before() == elsewhereBefore) << "what the link leads to changed";
            const auto aside = entriesStartingWith(folder.path(), std::string(c.entry) + ".foreign-");
            const auto lines = log.lines();
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_NE(lines[0].find(folder.file(c.entry) + " is not this user's own (it is a link to " + c.target + ")"),
                      std::string::npos)
                << lines[0];
            if (writableRun) {
                ASSERT_EQ(aside.size(), 1u);
                EXPECT_NE(lines[0].find("moved aside to " + folder.file(aside[0]) + " unread"), std::string::npos);
                EXPECT_EQ(linkTarget(folder.file(aside[0])), c.target);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store(folder))));
                EXPECT_EQ(storedMoves(store(folder)), "W[c2>c4] B[e7>e5]");
                EXPECT_EQ(records(folder), 1);
            } else {
                EXPECT_NE(lines[0].find("is not read"), std::string::npos) << lines[0];
                EXPECT_TRUE(aside.empty());
                EXPECT_EQ(linkTarget(folder.file(c.entry)), c.target);
            }
        }
    }
}

// A file of another user's at the store's name (their store copied in by an administrator, one
// planted while the folder was open to others, or a hard link to their file) is theirs: it is
// neither read as this user's game nor written, not even where its mode lets anyone write it. It
// is moved aside unchanged, one line says so, and the game goes on with a store of this user's.
TEST_F(DataManagerTest, AFileOfAnotherUsersAtTheStoresNameIsNeitherReadNorWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make a file of another user's";
    namespace fs = std::filesystem;
    for (bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "a hard link to their store" : "their store");
        TempFolder root;
        const Folder theirs(root.file("theirs"));
        ASSERT_TRUE(storeAGame(theirs.path(), "W[d2>d4]"));
        ASSERT_EQ(::chown(store(theirs).c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
        ASSERT_EQ(::chmod(store(theirs).c_str(), 0666), 0);
        const Folder folder(root.file("data"));
        ASSERT_TRUE(platform::Folders::ensurePrivateDirectory(folder.path()));
        if (hardLink) {
            ASSERT_EQ(::link(store(theirs).c_str(), store(folder).c_str()), 0);
        } else {
            ASSERT_TRUE(fs::copy_file(store(theirs), store(folder)));
            ASSERT_EQ(::chown(store(folder).c_str(), testsupport::otherUid(), testsupport::otherUid()), 0);
            ASSERT_EQ(::chmod(store(folder).c_str(), 0666), 0);
        }
        const std::string bytes = theirs.read("Checkers.sqlite");
        struct stat planted {};
        ASSERT_EQ(::stat(store(folder).c_str(), &planted), 0);
        platform::LogCapture log;
        EXPECT_TRUE(startsAnewAndSaves(folder.path()));
        const auto aside = entriesStartingWith(folder.path(), "Checkers.sqlite.foreign-");
        ASSERT_EQ(aside.size(), 1u);
        struct stat kept {};
        ASSERT_EQ(::lstat(folder.file(aside[0]).c_str(), &kept), 0);
        EXPECT_EQ(std::pair(kept.st_dev, kept.st_ino), std::pair(planted.st_dev, planted.st_ino));
        EXPECT_EQ(kept.st_uid, testsupport::otherUid());
        EXPECT_EQ(kept.st_mode & 07777, 0666u);
        EXPECT_EQ(folder.read(aside[0]), bytes);
        EXPECT_EQ(theirs.read("Checkers.sqlite"), bytes);
        EXPECT_EQ(entriesStartingWith(theirs.path(), "Checkers.sqlite"), std::vector<std::string>{"Checkers.sqlite"});
        EXPECT_EQ(log.lines(), std::vector<std::string>{"The stored game " + store(folder) +
                                                        " is not this user's own (it belongs to " + testsupport::otherUserName() +
                                                        "); it is moved aside to " + folder.file(aside[0]) +
                                                        " unread, and a new store is made for this game"});
        EXPECT_EQ(storedMoves(store(folder)), "W[e2>e4] B[e7>e5]");
    }
}

// A data folder of any length is used: the store is reached through the folder's descriptor, and
// its path never reaches SQLite. The folder's lock makes it, one level at a time.
TEST_F(DataManagerTest, AStoreInADataFolderOfAnyLengthIsSaved) {
    std::string folder = temp.path();
    while (folder.size() < 5000) folder += "/" + std::string(200, 'd');
    const auto lock = platform::InstanceLock::acquire(folder);
    ASSERT_TRUE(lock);
    platform::LogCapture log;
    GameStateValues saved;
    {
        DataManager manager(folder);
        auto game = manager.createGameState();
        fillGame(*game);
        EXPECT_TRUE(manager.isPersistent());
        EXPECT_TRUE(manager.saveGameState(game));
        saved = game->values();
    }
    DataManager reopened(folder);
    const auto loaded = reopened.loadGameState();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->values(), saved);
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
}

// A database that holds tables of its own and no GameState belongs to someone else: it gains no
// table and no record; it is set aside like a damaged store. (A link to one is not read at all: see
// ALinkAtTheStoresNameIsNeitherReadNorWrittenAndIsMovedAside.)
TEST_F(DataManagerTest, ADatabaseOfOtherTablesIsNeverWrittenAndIsSetAside) {
    {
        auto db = Database::open(store(), true);
        ASSERT_TRUE(db->execute("CREATE TABLE notes (body TEXT)"));
        ASSERT_TRUE(db->execute("INSERT INTO notes VALUES ('private')"));
    }
    const std::string bytes = temp.read("Checkers.sqlite");
    platform::LogCapture log;
    EXPECT_TRUE(startsAnewAndSaves(temp.path()));
    EXPECT_TRUE(log.contains("not a stored game"));

    const auto aside = entriesStartingWith(temp.path(), "Checkers.sqlite.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(temp.read(aside[0]), bytes);
    EXPECT_EQ(records(), 1);
}

// A store written by a newer version is read where its columns allow and otherwise left exactly
// as it is: not brought to this version's schema, not written, not set aside.
TEST_F(DataManagerTest, ANewerVersionsStoreIsReadButNeverChanged) {
    struct Case {
        const char* name;
        std::vector<std::string> sql;
    };
    const Case cases[] = {
        {"fewer columns",
         {"CREATE TABLE GameState (id INTEGER PRIMARY KEY, gameMode INTEGER, moves TEXT, ratedBy TEXT)",
          "INSERT INTO GameState (gameMode, moves) VALUES (2, 'W[e2>e4]')"}},
        {"record table is a view",
         {"CREATE TABLE Games (id INTEGER PRIMARY KEY, gameMode INTEGER, moves TEXT)",
          "CREATE VIEW GameState AS SELECT id, gameMode, moves FROM Games",
          "INSERT INTO Games (gameMode, moves) VALUES (2, 'W[e2>e4]')"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        {
            auto db = Database::open(folder.file("Checkers.sqlite"), true);
            for (const auto& sql : c.sql) ASSERT_TRUE(db->execute(sql)) << sql;
            ASSERT_TRUE(db->setUserVersion(DataManager::kSchemaVersion + 8));
        }
        const std::string bytes = folder.read("Checkers.sqlite");
        platform::LogCapture log;
        {
            DataManager manager(folder.path());
            auto game = manager.loadGameState();
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->moves(), "W[e2>e4]");
            EXPECT_EQ(game->gameMode(), 2);
            EXPECT_EQ(game->difficulty(), std::nullopt);
            EXPECT_FALSE(manager.isPersistent());
            game->setMoves("W[e2>e4] B[e7>e5]");
            EXPECT_FALSE(manager.saveGameState(game));
        }
        auto lines = log.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("newer version") != l.npos; }),
                  1);
        EXPECT_EQ(folder.read("Checkers.sqlite"), bytes);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

namespace {

// A disk that takes no more bytes for any file of this process, as a full disk does, while it
// lives (the file size limit; the signal that enforces it is ignored, so writes fail instead).
class FullDiskForAllFiles {
public:
    FullDiskForAllFiles() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved_;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDiskForAllFiles() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDiskForAllFiles(const FullDiskForAllFiles&) = delete;
    FullDiskForAllFiles& operator=(const FullDiskForAllFiles&) = delete;

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().starts_with(prefix)) names.push_back(e.path().filename().string());
    }
    return names;
}

}  // namespace

// A history that could not be replayed lives only in the stored record until its copy is kept
// beside the store: no save replaces the record before that, and each save tries the copy again.
TEST_F(DataManagerTest, AnUnreplayableHistoryIsNeverSavedOverBeforeItsCopyIsKept) {
    const std::string unreplayable = "W[e2>e4] B[e7>e5] W[e2>e5]";
    {
        DataManager first(temp.path());
        auto game = first.createGameState();
        fillGame(*game);
        game->setMoves(unreplayable);
        ASSERT_TRUE(first.saveGameState(game));
    }
    DataManager manager(temp.path());
    auto game = manager.loadGameState();
    ASSERT_NE(game, nullptr);
    {
        FullDiskForAllFiles full;
        EXPECT_EQ(manager.keepUnreplayableHistory(unreplayable), std::nullopt);
        game->setMoves("W[d2>d4]");  // the fresh game
        EXPECT_FALSE(manager.saveGameState(game));
    }
    EXPECT_TRUE(filesStartingWith(temp.path(), "Checkers.unreplayable-").empty());
    EXPECT_EQ(scalar(store(), "SELECT count(*) FROM GameState WHERE moves = '" + unreplayable + "'"), 1);

    platform::LogCapture log;
    game->setMoves("W[d2>d4] B[d7>d5]");
    EXPECT_TRUE(manager.saveGameState(game));
    EXPECT_TRUE(log.contains("its history is kept in"));
    auto copies = filesStartingWith(temp.path(), "Checkers.unreplayable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(temp.read(copies[0]), unreplayable);
    EXPECT_EQ(scalar(store(), "SELECT count(*) FROM GameState WHERE moves = 'W[d2>d4] B[d7>d5]'"), 1);
    EXPECT_EQ(records(), 1);
}

namespace {

std::map<std::string, std::string> everyFile(const Folder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        files[e.path().filename().string()] = folder.read(e.path().filename().string());
    }
    return files;
}

std::vector<std::string> namesOf(const std::map<std::string, std::string>& files) {
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    return names;
}

}  // namespace

// The game's stores keep a rollback journal: a store found in write-ahead mode (turned so by hand,
// or by another program) is turned back as it is opened, its log folded in first, so that nothing
// written into the log is lost; it stays so as the game saves.
TEST_F(DataManagerTest, AStoreFoundInWriteAheadModeIsTurnedBackWithItsLogFoldedIn) {
    ASSERT_TRUE(storeAGame(temp.path(), "W[e2>e4]"));
    killedWritingAheadInto(store(), "W[d2>d4]");
    DataManager manager(temp.path());
    auto game = manager.loadGameState();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->moves(), "W[d2>d4]");
    for (const char* moves : {"", "W[d2>d4] B[d7>d5]"}) {
        if (*moves) {
            game->setMoves(moves);
            EXPECT_TRUE(manager.saveGameState(game));
        }
        EXPECT_EQ(headerJournalMode(store()), 1);
        EXPECT_FALSE(std::filesystem::exists(store() + "-wal"));
    }
    EXPECT_EQ(storedMoves(store()), "W[d2>d4] B[d7>d5]");
}

// Opening the store never loosens a lock that this process holds on it: nothing reads the file
// through a descriptor of its own beside SQLite's (closing one ends every POSIX lock the process
// has on the file). While a reader of this process is in a transaction, another process still
// finds the bytes SQLite locks for its readers held.
TEST_F(DataManagerTest, OpeningTheStoreLeavesEveryLockThisProcessHoldsOnIt) {
    ASSERT_TRUE(storeAGame(temp.path(), "W[e2>e4]"));
    auto reader = Database::open(store(), false);
    ASSERT_TRUE(reader && reader->execute("BEGIN"));
    ASSERT_EQ(reader->prepare("SELECT count(*) FROM GameState")->step(), Statement::Step::Row);
    {
        DataManager manager(temp.path());
        ASSERT_NE(manager.loadGameState(), nullptr);
    }
    // Asked of the kernel alone: a child's SQLite would share this process's account of its locks.
    const pid_t child = ::fork();
    if (child == 0) {
        const platform::OwnedFd fd(::open(store().c_str(), O_RDWR | O_CLOEXEC));
        struct flock shared {};
        shared.l_type = F_WRLCK;
        shared.l_whence = SEEK_SET;
        shared.l_start = 0x40000002;  // SQLite's range of bytes that readers lock
        shared.l_len = 510;
        ::_exit(!fd ? 2 : ::fcntl(fd.get(), F_SETLK, &shared) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the reader's lock was gone: status " << status;
    EXPECT_TRUE(reader->execute("COMMIT"));
}

// A run that may not write the folder reads the stored game as SQLite would restore it (the log
// of a store in write-ahead mode taken in, a hot journal left by a crash rolled back) and leaves
// every file of the folder, and every byte of each, as it was.
TEST_F(DataManagerTest, AReadingRunRestoresWalAndCrashedStoresWithoutTouchingTheFolder) {
    struct Case {
        const char* name;
        bool wal;
    };
    for (Case c : {Case{"write-ahead log", true}, Case{"hot journal", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder live;
        {
            DataManager first(live.path());
            auto game = first.createGameState();
            fillGame(*game);
            ASSERT_TRUE(first.saveGameState(game));
        }
        // The folder as a crash leaves it, copied while a connection is mid-way.
        const std::string original = live.read("Checkers.sqlite");
        TempFolder folder;
        auto db = Database::open(live.file("Checkers.sqlite"), false);
        if (c.wal) {
            ASSERT_TRUE(db->execute("PRAGMA journal_mode = WAL"));
            ASSERT_TRUE(db->execute("UPDATE GameState SET moves = 'W[e2>e4] B[e7>e5] W[g1>f3]'"));
        } else {
            ASSERT_TRUE(db->execute("PRAGMA cache_size = 1"));
            ASSERT_TRUE(db->execute("BEGIN"));
            ASSERT_TRUE(db->execute("UPDATE GameState SET moves = '" + std::string(20000, 'x') + "'"));
        }
        for (const auto& [name, bytes] : everyFile(live)) folder.write(name, bytes);
        ASSERT_TRUE(std::filesystem::exists(folder.file(c.wal ? "Checkers.sqlite-wal" : "Checkers.sqlite-journal")));
        if (!c.wal) {
            ASSERT_NE(folder.read("Checkers.sqlite"), original);  // pages of the open transaction reached the file
        }
        db.reset();
        const auto before = everyFile(folder);

        platform::Folders::setDataWritable(false);
        {
            DataManager manager(folder.path());
            auto game = manager.loadGameState();
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->moves(), c.wal ? "W[e2>e4] B[e7>e5] W[g1>f3]" : "W[e2>e4] B[e7>e5]");
            EXPECT_EQ(game->difficulty(), 8);
        }
        platform::Folders::setDataWritable(true);
        const auto after = everyFile(folder);
        EXPECT_EQ(namesOf(after), namesOf(before));
        EXPECT_TRUE(after == before) << "a file's bytes changed";
    }
}


// A run that only reads (a headless picture) reads a copy of the store, but never copies one larger
// than any stored game: a file of 3 GB is not copied into $TMPDIR at all. One line says so, and a
// new game is shown.
TEST_F(DataManagerTest, AReadingRunDoesNotCopyAStoreLargerThanAnyStoredGame) {
    ASSERT_TRUE(storeAGame(temp.path(), "W[e2>e4]"));
    ASSERT_EQ(::truncate(store().c_str(), int64_t{3} << 30), 0);  // sparse: no disk taken
    TempFolder tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    platform::LogCapture log;
    platform::Folders::setDataWritable(false);
    {
        FullDiskForAllFiles full;  // a copy, were one begun, fails at once instead of filling the disk
        DataManager manager(temp.path());
        EXPECT_EQ(manager.loadGameState(), nullptr);
    }
    platform::Folders::setDataWritable(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"The stored game " + store() +
                                                    " cannot be read (it is larger (3072 MB) than any store it could "
                                                    "be (64 MB)); a new game is shown, and the stored game is left as "
                                                    "it is"});
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// Two copies never write one store. A copy whose lock file was removed (by hand, by a clean-up or
// sync tool) notices at its next save. When another copy has locked a new lock file since, that
// copy keeps the folder: this one writes nothing and says so once, and, should it end meanwhile,
// says that its last moves are lost where it holds moves the stored game lacks. Once that copy has
// ended, this one takes the folder back only where it holds moves the game that copy stored lacks:
// that game is kept aside where it holds moves of its own too, and written over where that copy
// added none. A game that holds every move of this copy's stays the stored game, and this copy
// writes nothing: its clock alone is not worth that copy's moves. When the new lock is free, this
// copy takes it and saves on, saying nothing.
TEST_F(DataManagerTest, ACopyWhoseLockFileWasReplacedNeverWritesBesideAnotherCopyAndTakesTheFolderBack) {
    enum Line { KeptOut, TakenBack, WrittenOver, LeftIt, Lost, NoneLost };
    auto line = [](Line kind, const std::string& folder, const std::string& aside) -> std::string {
        const std::string keptOut = "Database error: another copy of the game now uses the data folder " +
                                    folder + " (its lock file was replaced); ";
        const std::string usedBy = "The data folder " + folder + " was used by another copy of the game while this "
                                   "one ran (its lock file was replaced";
        switch (kind) {
            case KeptOut:
                return keptOut +
                       "this copy's game is not saved while that copy runs, and each later save tries again";
            case Lost:
                return keptOut + "the program is ending, so the last moves are not stored and are lost";
            case NoneLost:
                return keptOut + "the program is ending without storing the game's last changes, but no move is "
                                 "lost: the stored game holds every one";
            case LeftIt:
                return usedBy + "); the game that copy stored holds every move of this copy's game, so it stays the "
                                "stored game, and this copy stores its own only once it has a move that game lacks";
            case WrittenOver:
                return usedBy + "); that copy has ended, having added no move to this copy's game, so this copy "
                                "takes the folder back and stores its whole game in it";
            case TakenBack:
                break;
        }
        return usedBy + " and that copy wrote its own game into the stored game); that copy has ended, so the game it "
                        "stored is kept as " + aside + ", and this copy takes the folder back and stores its whole "
                        "game in it";
    };
    // This copy's game as the other copy finds it stored, that game played on by the other copy,
    // and this copy's own ways on from it.
    const std::string played = "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]";
    const std::string playedOn = played + " W[f1>b5] B[a7>a6] W[b5>a4] B[g8>f6]";
    const std::string mine1 = played + " W[f1>c4]";
    const std::string mine2 = mine1 + " B[f8>c5]";
    const std::string mine3 = mine2 + " W[d2>d3]";
    const std::string anew = "W[d2>d4]";
    enum Whose { This, Other };
    const struct Row {
        const char* name;
        std::optional<std::string> other;  // the game another copy, started meanwhile, stores; none: no copy
        std::vector<std::string> meanwhile;  // this copy's games saved while that copy runs
        bool thisCopyEnds;                   // this copy ends while that copy runs; else that copy ends first
        std::string last;                    // this copy's game at its last save; its clock has run on
        bool atEnd;                          // that save is the one at the end
        Whose stored;                        // whose game the store holds after it
        bool kept;                           // the other copy's game is kept aside
        std::vector<Line> lines;
    } rows[] = {
        {"nobody took the folder", std::nullopt, {mine1, mine2}, false, mine3, false, This, false, {}},
        {"another copy starts anew and ends; this copy plays on", anew, {mine1, mine2}, false, mine3, false, This, true,
         {KeptOut, TakenBack}},
        {"this copy ends, after a save, while another copy runs", anew, {mine1}, true, mine2, true, Other, false,
         {KeptOut, Lost}},
        {"this copy ends at once while another copy runs", anew, {}, true, mine1, true, Other, false, {Lost}},
        {"this copy ends untouched while another copy plays on", playedOn, {}, true, played, true, Other, false,
         {NoneLost}},
        {"another copy plays on and ends; this copy ends untouched", playedOn, {}, false, played, true, Other, false,
         {LeftIt}},
        {"another copy plays on and ends; this copy plays another move", playedOn, {}, false, mine1, false, This, true,
         {TakenBack}},
        {"another copy plays nothing and ends; this copy ends untouched", played, {}, false, played, true, Other, false,
         {}},
        {"another copy plays nothing and ends; this copy plays on", played, {}, false, mine1, false, This, false,
         {WrittenOver}},
        {"another copy plays nothing and ends; this copy takes a move back", played, {}, false,
         "W[e2>e4] B[e7>e5] W[g1>f3]", false, This, false, {WrittenOver}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        RunningCopy copy(folder.path());
        ASSERT_TRUE(copy.saved);
        auto& manager = copy.manager;
        auto& game = copy.game;
        game->setMoves(played);
        ASSERT_TRUE(manager.saveGameState(game));

        ASSERT_TRUE(std::filesystem::remove(folder.file(".instance.lock")));
        std::unique_ptr<AnotherCopy> other;
        if (row.other) {
            other = std::make_unique<AnotherCopy>(folder, *row.other);
            ASSERT_TRUE(other->saved);
            EXPECT_EQ(other->restored, played);
        }
        const auto leftByTheOther = everyFile(folder);
        platform::LogCapture log;
        for (const auto& moves : row.meanwhile) {
            game->setMoves(moves);
            EXPECT_EQ(manager.saveGameState(game), !row.other);
        }
        game->setMoves(row.last);
        game->setInitialDuration(game->initialDuration().value_or(0) + 1);
        GameStateValues otherValues;
        std::string aside;
        if (row.thisCopyEnds) {
            // Kept saving, so the save at the end reaches the store and says how it went.
            EXPECT_TRUE(manager.isPersistent());
            EXPECT_FALSE(manager.saveGameStateAtEnd(game));
            EXPECT_EQ(everyFile(folder), leftByTheOther);
            // The other copy saves on undisturbed.
            other->game->setMoves(*row.other + " B[d7>d5]");
            EXPECT_TRUE(other->manager.saveGameState(other->game));
            otherValues = other->game->values();
        } else {
            if (row.other) {
                EXPECT_EQ(everyFile(folder), leftByTheOther);
                otherValues = other->game->values();
            }
            other.reset();
            const bool writes = row.stored == This;
            EXPECT_EQ(row.atEnd ? manager.saveGameStateAtEnd(game) : manager.saveGameState(game), writes);
            // This copy holds the lock file at the path now, whether it wrote or not.
            EXPECT_EQ(platform::InstanceLock::tryAcquire(folder.path() + "/.").outcome,
                      platform::InstanceLock::Outcome::HeldElsewhere);
        }
        const auto kept = otherCopyStores(folder);
        EXPECT_EQ(kept.size(), row.kept ? 1u : 0u);
        if (!kept.empty()) {
            aside = kept.front();
            EXPECT_EQ(storedMoves(aside), *row.other);
        }
        EXPECT_EQ(records(folder), 1);
        {
            DataManager next(folder.path());
            const auto loaded = next.loadGameState();
            EXPECT_EQ(loaded ? loaded->values() : GameStateValues{}, row.stored == This ? game->values() : otherValues);
        }
        std::vector<std::string> expected;
        for (Line kind : row.lines) expected.push_back(line(kind, folder.path(), aside));
        EXPECT_EQ(log.lines(), expected);
    }
}

// The data folder, or the store alone, removed while the game runs: the next save makes it again
// (the folder private, as at start), stores the whole game from the record in memory and says so
// once; the folder's lock, when the copy holds one, is taken again.
TEST_F(DataManagerTest, AFolderOrStoreRemovedWhileTheGameRunsIsMadeAgainWithTheWholeGame) {
    namespace fs = std::filesystem;
    for (auto [locked, wholeFolder] :
         {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        SCOPED_TRACE(std::string(wholeFolder ? "the data folder" : "the store") +
                     (locked ? "" : ", no lock held"));
        TempFolder root;
        const Folder folder(root.file("data"));
        RunningCopy copy(folder.path(), locked);
        ASSERT_TRUE(copy.saved);
        EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all, fs::perms::owner_all);
        auto& manager = copy.manager;
        auto& game = copy.game;

        if (wholeFolder) {
            fs::remove_all(folder.path());
        } else {
            ASSERT_TRUE(fs::remove(store(folder)));
        }
        platform::LogCapture log;
        game->setMoves("W[e2>e4] B[e7>e5] W[g1>f3]");
        EXPECT_TRUE(manager.saveGameState(game));
        game->setMoves("W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]");
        EXPECT_TRUE(manager.saveGameState(game));

        const std::string named = wholeFolder ? "The data folder " + folder.path() : "The stored game " + store(folder);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(linesContaining(log.lines(), named + " was removed while the game ran; it is made again").size(), 1u);
        EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all, fs::perms::owner_all);
        if (locked) {
            EXPECT_EQ(platform::InstanceLock::tryAcquire(folder.path()).outcome,
                      platform::InstanceLock::Outcome::HeldElsewhere);
        }
        EXPECT_EQ(records(folder), 1);
        DataManager reopened(folder.path());
        auto loaded = reopened.loadGameState();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->values(), game->values());
    }
}

// The folder that was checked is the one written, whatever its path leads to later: the data
// folder is renamed away (by this user) and a link to another data folder of this user's, which
// holds a game of its own, put at its path, after the first save or between the lock's check of
// the folder and the store's first opening. Every save goes on into the folder that was checked,
// saying nothing, and the other folder keeps every file and every byte as they were: its game is
// neither written over nor moved aside.
TEST_F(DataManagerTest, TheFolderThatWasCheckedIsTheOneWrittenWhateverItsPathLeadsToLater) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool locked;
        bool beforeTheFirstOpen;
    };
    for (Case c :
         {Case{"after the first save", true, false}, Case{"after the first save, no lock held", false, false},
          Case{"between the lock's check and the first open", true, true}}) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const Folder folder(root.file("data"));
        const Folder checked(root.file("renamed"));
        const Folder other(root.file("other"));
        ASSERT_TRUE(storeAGame(other.path(), "W[d2>d4]"));
        const auto otherFiles = everyFile(other);
        auto swap = [&] {
            fs::rename(folder.path(), checked.path());
            fs::create_directory_symlink(other.path(), folder.path());
        };
        auto lock = c.locked ? platform::InstanceLock::acquire(folder.path()) : nullptr;
        ASSERT_EQ(lock != nullptr, c.locked);
        if (!c.locked) {
            ASSERT_TRUE(platform::Folders::ensurePrivateDirectory(folder.path()));
        }
        if (c.beforeTheFirstOpen) swap();
        DataManager manager(folder.path());
        auto game = manager.createGameState();
        fillGame(*game);
        platform::LogCapture log;
        ASSERT_TRUE(manager.saveGameState(game));
        if (!c.beforeTheFirstOpen) swap();
        for (const char* moves : {"W[e2>e4] B[e7>e5] W[g1>f3]", "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]"}) {
            game->setMoves(moves);
            EXPECT_TRUE(manager.saveGameState(game)) << moves;
        }
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(storedMoves(store(checked)), "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]");
        EXPECT_EQ(records(checked), 1);
        const auto files = everyFile(other);
        EXPECT_TRUE(files == otherFiles)
            << "the other folder now holds " << ::testing::PrintToString(namesOf(files));
    }
}

namespace {

// Runs `run` in a child process as an account that file modes bind (for the superuser, whom no
// mode stops, another uid, which then owns `folder` and may pass through `root`, the test's
// folder that holds it) and answers the lines it logged.
std::vector<std::string> logOfARunAsOrdinaryUser(const std::string& root, const std::string& folder,
                                                 const std::function<void()>& run) {
    if (testsupport::ordinaryUserIsAnotherAccount()) {
        ::chmod(root.c_str(), 0711);
        ::lchown(folder.c_str(), testsupport::otherUid(), testsupport::otherUid());
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
            ::lchown(e.path().c_str(), testsupport::otherUid(), testsupport::otherUid());
        }
    }
    const auto out = testsupport::outputAsOrdinaryUser([&](int fd) {
        platform::setLogSink([fd](const std::string& line) { platform::writeAll(fd, line + "\n"); });
        run();
    });
    return out ? testsupport::linesOf(*out) : std::vector<std::string>{"the run failed"};
}

std::string replaced(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [key, value] : names) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

// What the store's troubles say: each line names the file or folder it is about, gives the cause in
// plain words and says what happens next, and is printed once however many saves follow. Each
// case is a start (of a run that saves, or of one that only reads) and four saves.
TEST_F(DataManagerTest, EachTroubleIsSaidOnceNamingItsFileItsCauseAndWhatFollows) {
    std::string damagedPages;
    {
        // A store whose pages SQLite opens but whose check finds damage.
        TempFolder maker;
        {
            auto db = Database::open(maker.file("Checkers.sqlite"), true);
            ASSERT_TRUE(db->execute("CREATE TABLE GameState (id INTEGER PRIMARY KEY, gameMode INTEGER, moves TEXT)"));
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(db->execute("INSERT INTO GameState (gameMode, moves) VALUES (1, '" +
                                        std::string(3000, 'x') + "')"));
            }
        }
        damagedPages = maker.read("Checkers.sqlite");
        std::fill_n(damagedPages.begin() + 4096 * 3, 200, '\x77');  // the header of a page
    }
    auto saved = [](const Folder& f) {
        DataManager maker(f.path());
        auto game = maker.createGameState();
        fillGame(*game);
        maker.saveGameState(game);
    };
    struct Case {
        const char* name;
        std::function<void(const Folder&)> plant;  // made as the test's own user
        std::function<void(const Folder&)> restrict;  // then the modes that bind the run
        bool readingRun;
        const char* tmpdir;                                 // $TMPDIR of the run, under the test folder
        std::function<void(FaultyDisk&, int save)> beforeSave;
        std::vector<std::string> lines;  // the whole log, one fragment a line
        bool untouched;                  // the folder's files stay as they were
    };
    const Case cases[] = {
        {"damaged: not a database", [](const Folder& f) { f.write("Checkers.sqlite", std::string(5000, 'Z')); },
         nullptr, false, nullptr, nullptr,
         {"The stored game {store} is damaged (file is not a database); it is moved aside to {aside}, and a new "
          "store is made for this game"},
         false},
        {"damaged: pages fail the check", [&](const Folder& f) { f.write("Checkers.sqlite", damagedPages); }, nullptr,
         false, nullptr, nullptr,
         {"The stored game {store} is damaged (its contents fail SQLite's integrity check); it is moved aside to "
          "{aside}, and a new store is made for this game"},
         false},
        {"a disk that stays full", saved, nullptr, false, nullptr,
         [](FaultyDisk& disk, int save) { disk.full = save == 2 || save == 3; },
         {"Database error: the stored game {store} cannot be written (database or disk is full); the game is not "
          "saved now, and each later save tries again",
          "The stored game {store} can be written again; the whole game is stored"},
         false},
        {"a store nobody may read",
         saved, [](const Folder& f) { ::chmod(f.file("Checkers.sqlite").c_str(), 0); }, false, nullptr, nullptr,
         {"Unresolved error: the stored game {store} cannot be read (Permission denied); it is kept as it is, and "
          "the game runs without saving"},
         true},
        {"a folder nobody may read", saved, [](const Folder& f) { ::chmod(f.path().c_str(), 0); }, true, nullptr,
         nullptr,
         {"Unresolved error: the stored game cannot be read, as the data folder {folder} cannot be read (Permission "
          "denied); a new game is shown, and nothing is saved this run"},
         true},
        {"$TMPDIR missing", saved, nullptr, true, "missing", nullptr,
         {"$TMPDIR ({tmp}) cannot hold a copy of the stored game for reading (No such file or directory); a new "
          "game is shown, and the stored game {store} is left as it is"},
         true},
        {"$TMPDIR a file", [](const Folder& f) {
             Folder(std::filesystem::path(f.path()).parent_path().string()).write("plain", "");
             DataManager maker(f.path());
             auto game = maker.createGameState();
             fillGame(*game);
             maker.saveGameState(game);
         },
         nullptr, true, "plain", nullptr,
         {"$TMPDIR ({tmp}) cannot hold a copy of the stored game for reading (Not a directory); a new game is "
          "shown, and the stored game {store} is left as it is"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const Folder folder(root.file("data"));
        ASSERT_TRUE(platform::Folders::ensureDirectory(folder.path()));
        c.plant(folder);
        const auto before = everyFile(folder);
        const std::string tmp = c.tmpdir ? root.file(c.tmpdir) : std::string();
        FaultyDisk disk;
        auto lines = logOfARunAsOrdinaryUser(root.path(), folder.path(), [&] {
            if (c.restrict) c.restrict(folder);
            std::optional<ScopedEnv> tmpdir;
            if (c.tmpdir) tmpdir.emplace("TMPDIR", tmp);
            platform::Folders::setDataWritable(!c.readingRun);
            DataManager manager(folder.path());
            auto game = manager.loadGameState();
            if (!game) game = manager.createGameState();
            fillGame(*game);
            for (int save = 1; save <= 4; ++save) {
                if (c.beforeSave) c.beforeSave(disk, save);
                game->setDifficulty(save);
                manager.saveGameState(game);
            }
        });
        ::chmod(folder.path().c_str(), 0700);
        ::chmod(store(folder).c_str(), 0600);
        auto aside = filesStartingWith(folder.path(), "Checkers.sqlite.damaged-");
        const std::map<std::string, std::string> names = {
            {"{store}", store(folder)},
            {"{folder}", folder.path()},
            {"{tmp}", tmp},
            {"{aside}", aside.empty() ? "(none)" : folder.file(aside[0])}};
        std::vector<std::string> expected;
        for (const auto& line : c.lines) expected.push_back(replaced(line, names));
        EXPECT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
            EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
        }
        if (c.untouched) {
            EXPECT_TRUE(everyFile(folder) == before) << "the folder's files changed";
        }
    }
    platform::Folders::setDataWritable(true);
}

namespace {

// Forgets a stop asked for by a test, however the test ends.
struct ForgetStop {
    ~ForgetStop() { platform::clearStopRequest(); }
};

}  // namespace

// The save as the program ends waits for a store that another program holds (a backup, sqlite3)
// as long as any save does, also once a stop was asked for: a holder that lets go within that
// wait costs nothing and the last moves are stored; one that holds on past it leaves one line
// saying they are lost. A stop asked for during an ordinary save's wait ends that wait at once and
// says nothing: the save at the end follows and says how it went.
TEST_F(DataManagerTest, TheSaveAtTheEndWaitsForABusyStoreAlsoAfterAStop) {
    const std::string refused = "Database error: the stored game {store} cannot be written (database is locked); the "
                                "game is not saved now, and each later save tries again";
    struct Case {
        const char* name;
        bool stopDuringTheWait;  // else the stop comes once the ordinary save was refused
        double releasedAfter;    // seconds into the save at the end; past its wait = held all along
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"refused, then a stop; let go in time", false, 0.5,
         {refused, "The stored game {store} can be written again; the whole game is stored"}},
        {"a stop during the wait; let go in time", true, 1.5, {}},
        {"refused, then a stop; held past the wait", false, 1000,
         {refused, "Database error: the stored game {store} cannot be written (database is locked); the program is "
                   "ending, so the last moves are not stored and are lost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetStop forgetStop;
        TempFolder folder;
        auto clock = std::make_shared<ClockWithAlarm>();
        auto previous = platform::Clock::install(clock);
        DataManager manager(folder.path());
        auto game = manager.createGameState();
        fillGame(*game);
        ASSERT_TRUE(manager.saveGameState(game));
        auto holder = Database::open(store(folder), false);
        ASSERT_TRUE(holder && holder->execute("BEGIN EXCLUSIVE"));
        platform::LogCapture log;

        // The computer's reply: its own save waits for the holder and gives up.
        const std::string reply = "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]";
        game->setMoves(reply);
        double start = clock->now();
        if (c.stopDuringTheWait) clock->setAlarm(0.5, [] { platform::requestStop(SIGTERM); });
        EXPECT_FALSE(manager.saveGameState(game));
        if (c.stopDuringTheWait) {
            EXPECT_LT(clock->now() - start, DataManager::kBusyWait);
        } else {
            EXPECT_GE(clock->now() - start, DataManager::kBusyWait);
            platform::requestStop(SIGTERM);
        }

        const bool letGo = c.releasedAfter < DataManager::kBusyWait;
        clock->setAlarm(c.releasedAfter, [&] { EXPECT_TRUE(holder->execute("ROLLBACK")); });
        start = clock->now();
        EXPECT_EQ(manager.saveGameStateAtEnd(game), letGo);
        EXPECT_GE(clock->now() - start, std::min(c.releasedAfter, DataManager::kBusyWait));
        platform::Clock::install(previous);
        if (!letGo) holder->execute("ROLLBACK");
        holder.reset();

        EXPECT_EQ(storedMoves(store(folder)), letGo ? reply : "W[e2>e4] B[e7>e5]");
        const auto lines = log.lines();
        EXPECT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
            EXPECT_EQ(lines[i], replaced(c.lines[i], {{"{store}", store(folder)}}));
        }
    }
}

// What the saves say when the data folder changed under the running game: each case's line is
// said once over three saves, and only once what it tells has happened. Removed: it is made again
// and the whole game stored. Replaced by a file or a link that leads nowhere: it is left as it is
// and nothing is saved.
// Taken by another copy that still runs: this copy stops saving and makes nothing in the folder.
// Used by another copy that has ended since (the store replaced, or written in place when the lock
// file alone went): this copy takes the folder back, keeps the store that copy left aside (its game
// is that copy's player's) and stores its own whole game in a new one.
TEST_F(DataManagerTest, AChangedDataFolderIsSaidOnceAsWhatHappened) {
    namespace fs = std::filesystem;
    const std::string otherGame = "W[d2>d4]";
    struct Case {
        const char* name;
        std::function<void(const Folder&)> change;
        bool saves;
        std::vector<std::string> lines;
    };
    std::string otherStore;  // the store another copy left behind
    {
        TempFolder maker;
        ASSERT_TRUE(storeAGame(maker.path(), otherGame));
        otherStore = maker.read("Checkers.sqlite");
    }
    // The folder is removed, and another copy starts on it: it makes it again with a new lock
    // file, locked while that copy runs.
    platform::OwnedFd otherCopy;
    auto anotherCopyStarts = [&](const Folder& f, bool running) {
        fs::remove_all(f.path());
        ASSERT_TRUE(platform::Folders::ensurePrivateDirectory(f.path()));
        otherCopy.reset(::open(f.file(".instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(otherCopy);
        ASSERT_EQ(::flock(otherCopy.get(), LOCK_EX | LOCK_NB), 0);
        if (!running) otherCopy.reset();
    };
    const Case cases[] = {
        {"removed", [](const Folder& f) { fs::remove_all(f.path()); }, true,
         {"The data folder {folder} was removed while the game ran; it is made again and the whole game is stored "
          "in it"}},
        {"replaced by a file",
         [](const Folder& f) {
             fs::remove_all(f.path());
             std::ofstream(f.path()) << "a file";
         },
         false,
         {"Database error: the data folder {folder} was replaced by a regular file while the game ran, which is left "
          "as it is; the game is not saved now, and each later save tries again"}},
        {"replaced by a link that leads nowhere",
         [](const Folder& f) {
             fs::remove_all(f.path());
             fs::create_symlink(f.path() + ".gone", f.path());
         },
         false,
         {"Database error: the data folder {folder} was replaced by a link while the game ran, which is left as it is; "
          "the game is not saved now, and each later save tries again"}},
        {"taken by another copy", [&](const Folder& f) { anotherCopyStarts(f, true); }, false,
         {"Database error: another copy of the game now uses the data folder {folder} (its lock file was "
          "replaced); this copy's game is not saved while that copy runs, and each later save tries again"}},
        {"used by another copy that has ended",
         [&](const Folder& f) {
             anotherCopyStarts(f, false);
             f.write("Checkers.sqlite", otherStore);
         },
         true,
         {"The data folder {folder} was used by another copy of the game while this one ran (its lock file and stored "
          "game were replaced); that copy has ended, so the game it stored is kept as {aside}, and this copy takes "
          "the folder back and stores its whole game in it"}},
        {"written by another copy that has ended, the lock file alone removed",
         [&](const Folder& f) {
             ASSERT_TRUE(fs::remove(f.file(".instance.lock")));
             ASSERT_TRUE(anotherCopyCameAndWent(f, otherGame));
         },
         true,
         {"The data folder {folder} was used by another copy of the game while this one ran (its lock file was "
          "replaced and that copy wrote its own game into the stored game); that copy has ended, so the game it "
          "stored is kept as {aside}, and this copy takes the folder back and stores its whole game in it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const Folder folder(root.file("data"));
        RunningCopy copy(folder.path());
        ASSERT_TRUE(copy.saved);
        auto& manager = copy.manager;
        auto& game = copy.game;

        c.change(folder);
        const auto changed = fs::symlink_status(folder.path());
        const std::string content = fs::is_regular_file(changed) ? Folder(root.path()).read("data") : "";
        platform::LogCapture log;
        for (const char* moves : {"W[e2>e4] B[e7>e5] W[g1>f3]", "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]",
                                  "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6] W[f1>c4]"}) {
            game->setMoves(moves);
            EXPECT_EQ(manager.saveGameState(game), c.saves) << moves;
        }

        // What another copy stored is kept beside the store, never written over.
        std::string aside;
        if (fs::is_directory(folder.path())) {
            const auto kept = otherCopyStores(folder);
            EXPECT_LE(kept.size(), 1u);
            if (!kept.empty()) aside = kept.front();
        }
        if (!aside.empty()) {
            EXPECT_EQ(storedMoves(aside), otherGame);
        }
        const auto lines = log.lines();
        EXPECT_EQ(lines.size(), c.lines.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
            EXPECT_EQ(lines[i], replaced(c.lines[i], {{"{folder}", folder.path()}, {"{aside}", aside}}));
        }
        if (fs::exists(changed) && !fs::is_directory(changed)) {
            EXPECT_EQ(fs::symlink_status(folder.path()).type(), changed.type()) << "what is in the folder's place changed";
            if (fs::is_regular_file(changed)) {
                EXPECT_EQ(Folder(root.path()).read("data"), content);
            }
            EXPECT_FALSE(fs::exists(folder.path() + ".gone"));
        } else if (!c.saves) {
            EXPECT_FALSE(fs::exists(store(folder))) << "a store was made in another copy's folder";
        } else {
            EXPECT_EQ(records(folder), 1);
            DataManager reopened(folder.path());
            auto loaded = reopened.loadGameState();
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->values(), game->values());
        }
        otherCopy.reset();
    }
}

// What the store's name holds is looked at before every save, against the store this copy wrote:
// its file, and a change count that only this copy moved. Whatever else it holds (another stored
// game, another program's writes, a file that is no store however large, or the writes of another
// copy that took the folder while its lock file was gone, left in a write-ahead log or half-way
// through a transaction as a kill left them) is kept aside whole and never written over, and this
// copy's whole game is stored anew at the name, in a store with a rollback journal. One line, said
// once over three saves, tells what was kept where.
TEST_F(DataManagerTest, WhateverElseTheStoresNameHoldsAtASaveIsKeptAsideAndTheWholeGameStored) {
    namespace fs = std::filesystem;
    const std::string otherGame = "W[d2>d4]";
    TempFolder source;
    ASSERT_TRUE(storeAGame(source.path(), otherGame));
    {
        auto db = Database::open(source.file("notes.db"), true);
        ASSERT_TRUE(db && db->execute("CREATE TABLE notes (body TEXT)"));
    }
    auto renamedOver = [&](const std::string& file) {
        return [&, file](const Folder& f) { fs::rename(file, store(f)); };
    };
    auto holdsTheOtherGame = [&](const std::string& aside) { EXPECT_EQ(storedMoves(aside), otherGame); };
    auto holds = [](std::string bytes) {
        return [bytes](const std::string& aside) { EXPECT_EQ(bytesOf(aside), bytes); };
    };
    const std::string replacedBy = "The stored game {store} was replaced while the game ran by a file that is not a "
                                   "stored game (";
    const std::string keptAndStored = "; that file is kept as {aside}, and this copy's whole game is stored anew in "
                                      "its place";
    const std::string takenBack = "The data folder {folder} was used by another copy of the game while this one ran "
                                  "(its lock file was replaced and that copy wrote its own game into the stored "
                                  "game); that copy has ended, so the game it stored is kept as {aside}, and this copy "
                                  "takes the folder back and stores its whole game in it";
    struct Case {
        const char* name;
        std::function<void(const Folder&)> before;  // before this copy starts
        std::function<void(const Folder&)> change;  // after its first save
        const char* tag;
        std::function<void(const std::string&)> kept;  // checks what is kept aside
        std::string line;
    };
    const Case cases[] = {
        {"renamed over with another stored game", nullptr, renamedOver(store(source)), "other-copy",
         holdsTheOtherGame,
         "The stored game {store} was replaced by another stored game while the game ran; that game is kept as "
         "{aside}, and this copy's whole game is stored anew in its place"},
        {"renamed over with a text file", nullptr,
         [&](const Folder& f) {
             source.write("notes.txt", "notes\n");
             renamedOver(source.file("notes.txt"))(f);
         },
         "damaged", holds("notes\n"), replacedBy + "file is not a database)" + keptAndStored},
        {"renamed over with a database of other tables", nullptr, renamedOver(source.file("notes.db")), "damaged",
         [](const std::string& aside) { EXPECT_EQ(bytesOf(aside).substr(0, 15), "SQLite format 3"); },
         replacedBy + "it holds no GameState)" + keptAndStored},
        {"renamed over with a file of 3 GB", nullptr,
         [&](const Folder& f) {
             source.write("huge", "");
             ASSERT_EQ(::truncate(source.file("huge").c_str(), int64_t{3} << 30), 0);  // sparse: no disk taken
             renamedOver(source.file("huge"))(f);
         },
         "damaged", [](const std::string& aside) { EXPECT_EQ(fs::file_size(aside), uintmax_t{3} << 30); },
         replacedBy + "file is not a database)" + keptAndStored},
        {"written by another program", nullptr,
         [&](const Folder& f) {
             auto db = Database::open(store(f), false);
             ASSERT_TRUE(db && db->execute("UPDATE GameState SET moves = '" + otherGame + "'"));
         },
         "other-copy", holdsTheOtherGame,
         "The stored game {store} was written by another program while the game ran; what it holds now is kept as "
         "{aside}, and this copy's whole game is stored anew in its place"},
        {"written over in place with text", nullptr,
         [](const Folder& f) {
             const platform::OwnedFd fd(::open(store(f).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
             ASSERT_TRUE(fd && platform::writeAll(fd.get(), "notes\n"));
         },
         "damaged", holds("notes\n"),
         "The stored game {store} was written over while the game ran by a file that is not a stored game (file is "
         "not a database)" + keptAndStored},
        {"its lock file removed, and another copy's game left in a write-ahead log by a kill",
         [](const Folder& f) {
             // The store was turned to write-ahead mode by hand before this copy started.
             ASSERT_TRUE(platform::Folders::ensurePrivateDirectory(f.path()));
             auto db = Database::open(store(f), true);
             ASSERT_TRUE(db && db->execute("PRAGMA journal_mode = WAL"));
         },
         [&](const Folder& f) {
             ASSERT_TRUE(fs::remove(f.file(".instance.lock")));
             killedWritingAheadInto(store(f), otherGame);
         },
         "other-copy", holdsTheOtherGame, takenBack},
        {"its lock file removed, and another copy killed half-way through writing its game", nullptr,
         [&](const Folder& f) {
             ASSERT_TRUE(fs::remove(f.file(".instance.lock")));
             ASSERT_TRUE(anotherCopyCameAndWent(f, otherGame));
             leaveAHotJournal(store(f));
         },
         "other-copy", holdsTheOtherGame, takenBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const Folder folder(root.file("data"));
        if (c.before) c.before(folder);
        RunningCopy copy(folder.path());
        ASSERT_TRUE(copy.saved);
        EXPECT_EQ(headerJournalMode(store(folder)), 1);
        c.change(folder);
        platform::LogCapture log;
        for (const char* moves : {"W[e2>e4] B[e7>e5] W[g1>f3]", "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6]",
                                  "W[e2>e4] B[e7>e5] W[g1>f3] B[b8>c6] W[f1>c4]"}) {
            copy.game->setMoves(moves);
            EXPECT_TRUE(copy.manager.saveGameState(copy.game)) << moves;
        }
        const auto aside = entriesStartingWith(folder.path(), std::string("Checkers.sqlite.") + c.tag + "-");
        EXPECT_EQ(aside.size(), 1u) << ::testing::PrintToString(entriesStartingWith(folder.path(), ""));
        if (aside.size() != 1) continue;
        c.kept(folder.file(aside[0]));
        EXPECT_EQ(log.lines(), std::vector<std::string>{replaced(
                                   c.line, {{"{store}", store(folder)},
                                            {"{folder}", folder.path()},
                                            {"{aside}", folder.file(aside[0])}})});
        EXPECT_EQ(records(folder), 1);
        EXPECT_EQ(storedMoves(store(folder)), copy.game->moves());
        EXPECT_EQ(headerJournalMode(store(folder)), 1);
        EXPECT_FALSE(fs::exists(store(folder) + "-wal"));
        EXPECT_FALSE(fs::exists(store(folder) + "-journal"));
    }
}

// A save that finds the store written by another program, but cannot yet store this copy's game in
// its place, writes nothing into it and loses neither game: the disk is full, or, where names
// cannot be exchanged, the new store cannot take the name once the old one has left it (something
// took the name meanwhile), and the new store, the only stored copy of this copy's game, stays
// where it is. The next save that can, or the next start, stores this copy's game at the name, with
// the other program's kept aside as the first save would have kept it.
TEST_F(DataManagerTest, AStoreWrittenElsewhereIsKeptAsideByTheFirstSaveThatCan) {
    namespace fs = std::filesystem;
    const std::string newStore = temp.file(StoreFiles::kNewStoreName);
    const struct {
        const char* name;
        bool nameTaken;  // a folder takes the name once the old store has left it; else the disk is full
        bool nextStart;  // the program ends after the failed save, and starts again; else it saves again
        std::string why;
    } rows[] = {
        {"the disk is full", false, false, "database or disk is full"},
        {"the name taken once the old store left it, then a save", true, false, newStore + ": Is a directory"},
        {"the name taken once the old store left it, then the next start", true, true, newStore + ": Is a directory"},
    };
    const std::string mine = "W[e2>e4] B[e7>e5] W[g1>f3]";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& name : entriesStartingWith(temp.path(), "Checkers.sqlite")) fs::remove(temp.file(name));
        FaultyDisk disk;
        auto copy = std::make_unique<RunningCopy>(temp.path());
        ASSERT_TRUE(copy->saved);
        {
            auto db = Database::open(store(), false);
            ASSERT_TRUE(db && db->execute("UPDATE GameState SET moves = 'W[d2>d4]'"));
        }
        platform::LogCapture log;
        disk.full = !row.nameTaken;
        StoreFiles::setExchangeRefusedForTesting(row.nameTaken);
        DataManager::setStoreStepHookForTesting([&] {
            if (row.nameTaken && !fs::exists(store()) && fs::exists(newStore)) fs::create_directory(store());
        });
        copy->game->setMoves(mine);
        EXPECT_FALSE(copy->manager.saveGameState(copy->game));
        DataManager::setStoreStepHookForTesting(nullptr);
        StoreFiles::setExchangeRefusedForTesting(false);
        disk.full = false;
        if (row.nameTaken) {
            EXPECT_EQ(storedMoves(newStore), mine);
            fs::remove(store());
        }
        std::optional<std::string> shown;
        if (row.nextStart) {
            copy.reset();
            DataManager next(temp.path());
            const auto loaded = next.loadGameState();
            shown = loaded ? loaded->moves() : std::nullopt;
        } else {
            EXPECT_TRUE(copy->manager.saveGameState(copy->game));
            shown = storedMoves(store());
        }
        EXPECT_EQ(shown, mine);
        EXPECT_FALSE(fs::exists(newStore));
        const auto aside = entriesStartingWith(temp.path(), "Checkers.sqlite.other-copy-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(storedMoves(temp.file(aside[0])), "W[d2>d4]");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), row.nextStart ? 1u : 2u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "Database error: the stored game " + store() + " no longer holds this copy's game, and "
                            "this copy's game cannot be stored in its place (" + row.why + "); the game is not saved "
                            "now, and each later save tries again");
        if (!row.nextStart) {
            EXPECT_NE(lines[1].find("is kept as " + temp.file(aside[0])), std::string::npos) << lines[1];
        }
    }
}

// The same, for a copy that could only read its store (a write-protected file) while the folder was
// removed and made again: a store another copy left there is set aside too before this copy's game
// is stored, never written over; with none there, the store was removed, and the line says so.
TEST_F(DataManagerTest, AStoreOnlyReadWhenAnotherCopyCameAndWentIsKeptAsideAsWell) {
    namespace fs = std::filesystem;
    for (bool otherStore : {true, false}) {
        SCOPED_TRACE(otherStore ? "another copy left its store" : "no store was left");
        TempFolder root;
        const Folder folder(root.file("data"));
        {
            RunningCopy earlier(folder.path());
            ASSERT_TRUE(earlier.saved);
        }
        FaultyDisk disk;
        disk.readOnly = true;
        auto lock = platform::InstanceLock::acquire(folder.path());
        ASSERT_TRUE(lock);
        DataManager manager(folder.path());
        auto game = manager.loadGameState();
        ASSERT_NE(game, nullptr);

        // The folder goes; it is made again with a lock file of another copy's, which ends.
        disk.readOnly = false;
        fs::remove_all(folder.path());
        ASSERT_TRUE(platform::Folders::ensurePrivateDirectory(folder.path()));
        folder.write(".instance.lock", "");
        if (otherStore) {
            ASSERT_TRUE(anotherCopyCameAndWent(folder, "W[d2>d4]"));
        }

        platform::LogCapture log;
        game->setMoves("W[e2>e4] B[e7>e5] W[g1>f3]");
        EXPECT_TRUE(manager.saveGameState(game));

        const auto aside = otherCopyStores(folder);
        ASSERT_EQ(aside.size(), otherStore ? 1u : 0u);
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        if (otherStore) {
            EXPECT_EQ(storedMoves(aside[0]), "W[d2>d4]");
            EXPECT_EQ(linesContaining(log.lines(), "the game it stored is kept as " + aside[0] + ",").size(), 1u);
        } else {
            EXPECT_EQ(log.lines()[0], "The stored game " + store(folder) +
                                          " was removed while the game ran; it is made again and the whole game is "
                                          "stored in it");
        }
        EXPECT_EQ(records(folder), 1);
        EXPECT_EQ(storedMoves(store(folder)), "W[e2>e4] B[e7>e5] W[g1>f3]");
    }
}

namespace {

// A write that leaves the store's journal beside it, emptied but not removed (journal_mode =
// PERSIST, as some programs keep it): a journal that is not hot, and belongs to that store alone.
bool leaveAJournalThatIsNotHot(const std::string& store) {
    auto db = Database::open(store, false);
    // A write that changes no byte journals nothing: the value changes and is put back.
    return db && db->execute("PRAGMA journal_mode = PERSIST") &&
           db->execute("UPDATE GameState SET moves = moves || '.'") &&
           db->execute("UPDATE GameState SET moves = substr(moves, 1, length(moves) - 1)") &&
           std::filesystem::exists(store + "-journal");
}

std::optional<ino_t> inodeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_ino;
}

// Whether the journal `journal` lies in `folder` beside a store other than `store` (both inodes).
bool journalBesideAnotherStore(const std::string& folder, ino_t journal, ino_t store) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with("-journal") || inodeOf(e.path()) != journal) continue;
        const auto beside = inodeOf(folder + "/" + name.substr(0, name.size() - 8));
        if (beside && *beside != store) return true;
    }
    return false;
}

// The stores kept beside the store's name: every "Checkers.sqlite.<tag>-<time>" that is no journal
// or log, with the moves it holds. The new store's own name is not among them: it is no place to
// keep a game.
std::map<std::string, std::optional<std::string>> storesKeptBeside(const Folder& folder) {
    std::map<std::string, std::optional<std::string>> kept;
    for (const auto& name : entriesStartingWith(folder.path(), "Checkers.sqlite.")) {
        if (name == StoreFiles::kNewStoreName || name.ends_with("-journal") || name.ends_with("-wal") ||
            name.ends_with("-shm")) {
            continue;
        }
        kept[folder.file(name)] = storedMoves(folder.file(name));
    }
    return kept;
}

// Whether `line` names `path` as a whole path (not the start of a longer name).
bool names(const std::string& line, const std::string& path) {
    for (size_t at = line.find(path); at != std::string::npos; at = line.find(path, at + 1)) {
        const size_t end = at + path.size();
        if (end == line.size() || line[end] == ',' || line[end] == ';' || line[end] == ' ') return true;
    }
    return false;
}

}  // namespace

// A copy taking the folder back from another copy that came and went (replacing the store, writing
// into it, or killed half-way through writing into it) may be killed at any step, on a file system
// that exchanges two names in one step and on one that cannot (NFS, FUSE, older ZFS): the next start
// shows this copy's game, or shows the other copy's and says in one line where this copy's is kept;
// a line it says names where the game not shown is kept. Neither game is lost, what is kept aside
// is a file of its own that later saves leave as it is, and the other store's journal never lies
// beside another store, not even for one step.
TEST_F(DataManagerTest, ACopyKilledAtAnyStepOfTakingTheFolderBackShowsItsGameOrSaysWhereItIs) {
    namespace fs = std::filesystem;
    const std::string thisGame = "W[e2>e4] B[e7>e5] W[g1>f3]";
    const std::string otherGame = "W[d2>d4]";
    enum class Other { Replaced, Written, KilledWriting };
    const std::pair<Other, const char*> others[] = {
        {Other::Replaced, "the store replaced"},
        {Other::Written, "the store written"},
        {Other::KilledWriting, "the store written by a copy killed half-way"},
    };
    for (const bool exchange : {true, false}) {
        for (const auto& [other, what] : others) {
            // Killed at the first step, then at the second, and so on, until a save ends unkilled.
            for (int killAt = 1;; ++killAt) {
                SCOPED_TRACE(std::string(exchange ? "names exchanged" : "no exchange") + ", " + what +
                             ", killed at step " + std::to_string(killAt));
                ASSERT_LE(killAt, 10) << "the save never ends";
                TempFolder root;
                const Folder folder(root.file("data"));
                const pid_t child = ::fork();
                if (child == 0) {
                    StoreFiles::setExchangeRefusedForTesting(!exchange);
                    RunningCopy copy(folder.path());
                    if (other == Other::Replaced) {
                        fs::remove_all(folder.path());
                        platform::Folders::ensurePrivateDirectory(folder.path());
                    } else {
                        fs::remove(folder.file(".instance.lock"));
                    }
                    if (!copy.saved || !anotherCopyCameAndWent(folder, otherGame) ||
                        !leaveAJournalThatIsNotHot(store(folder))) {
                        ::_exit(2);
                    }
                    if (other == Other::KilledWriting) leaveAHotJournal(store(folder));
                    const auto journal = inodeOf(store(folder) + "-journal");
                    const auto theirs = inodeOf(store(folder));
                    int steps = 0;
                    DataManager::setStoreStepHookForTesting([&] {
                        if (journal && journalBesideAnotherStore(folder.path(), *journal, *theirs)) ::_exit(3);
                        if (++steps == killAt) ::raise(SIGKILL);
                    });
                    copy.game->setMoves(thisGame);
                    ::_exit(copy.manager.saveGameState(copy.game) ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
                    << "the other store's journal lay beside another store";
                ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;

                platform::LogCapture log;
                std::map<std::string, std::optional<std::string>> kept;
                {
                    DataManager next(folder.path());
                    const auto loaded = next.loadGameState();
                    ASSERT_NE(loaded, nullptr) << "no store at its name";
                    const auto shown = loaded->moves();
                    EXPECT_TRUE(shown == thisGame || shown == otherGame) << ::testing::PrintToString(shown);
                    const std::string& notShown = shown == thisGame ? otherGame : thisGame;
                    kept = storesKeptBeside(folder);
                    std::vector<std::string> keptNotShown;
                    for (const auto& [aside, moves] : kept) {
                        EXPECT_TRUE(moves == otherGame || moves == thisGame) << aside;
                        if (moves == notShown) keptNotShown.push_back(aside);
                    }
                    EXPECT_FALSE(keptNotShown.empty()) << "the game not shown is lost: " << notShown;
                    const auto lines = log.lines();
                    EXPECT_LE(lines.size(), 1u) << ::testing::PrintToString(lines);
                    if (shown != thisGame) {
                        EXPECT_EQ(lines.size(), 1u) << "this copy's game is not shown, and nothing says where it is";
                    }
                    for (const auto& line : lines) {
                        EXPECT_TRUE(std::any_of(keptNotShown.begin(), keptNotShown.end(),
                                                [&](const std::string& aside) { return names(line, aside); }))
                            << line;
                    }
                    EXPECT_FALSE(fs::exists(folder.file(StoreFiles::kNewStoreName)));
                    loaded->setMoves(loaded->moves().value_or("") + " B[b8>c6]");
                    EXPECT_TRUE(next.saveGameState(loaded));
                }
                for (const auto& [aside, moves] : kept) EXPECT_EQ(storedMoves(aside), moves) << aside;
                EXPECT_LE(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
                if (!killed) break;
            }
        }
    }
}

// A run that ends half-way through a save may leave a store under the new store's name. The next
// start looks at it once SQLite has undone what a journal beside it undoes. One that holds a game is
// never removed: where the store's name holds nothing it takes the name and is shown (the run ended
// after the old store left the name and before the new one took it), and beside a store it is kept
// aside, said in one line. One that holds no record is what a run killed while writing it left, and
// is removed without a word. One that SQLite finds damaged (a damaged header, a bad page) is no such
// leftover: it is kept aside as damaged, said in one line. A run that only reads changes nothing: it
// shows a game left there when the store's name holds none, and says where one is beside a store,
// or where a damaged one lies.
TEST_F(DataManagerTest, AStoreLeftUnderTheNewStoresNameIsShownOrKeptAtTheNextStart) {
    namespace fs = std::filesystem;
    const std::string thisGame = "W[e2>e4] B[e7>e5] W[g1>f3]";
    const std::string otherGame = "W[d2>d4]";
    const std::string leftAt = " was left at {new} by a run of the game that ended half-way through a save; ";
    const std::string whole = "A whole stored game" + leftAt;
    const std::string badHeader = "A damaged stored game (file is not a database)" + leftAt;
    const std::string badPage = "A damaged stored game (its contents fail SQLite's integrity check)" + leftAt;
    enum class Left {
        Whole,
        HalfWritten,  // a first record half-written, with its hot journal
        BadHeader,    // a whole store whose header was damaged
        BadPage,      // a whole store whose record's page was damaged
    };
    struct Case {
        const char* name;
        bool storeAtName;
        Left left;
        bool readingRun;
        std::optional<std::string> shown;
        std::string line;  // none when empty
        const char* tag;   // what it is kept aside as, where it is
    };
    const Case cases[] = {
        {"a whole store, nothing at the name", false, Left::Whole, false, thisGame, "", nullptr},
        {"a whole store, a store at the name", true, Left::Whole, false, otherGame, whole + "it is kept as {aside}",
         "interrupted"},
        {"a store half-written, nothing at the name", false, Left::HalfWritten, false, std::nullopt, "", nullptr},
        {"a store half-written, a store at the name", true, Left::HalfWritten, false, otherGame, "", nullptr},
        {"a whole store, nothing at the name, a run that only reads", false, Left::Whole, true, thisGame, "", nullptr},
        {"a whole store, a store at the name, a run that only reads", true, Left::Whole, true, otherGame,
         whole + "this run only reads, so it is left there", nullptr},
        {"a damaged header, nothing at the name", false, Left::BadHeader, false, std::nullopt,
         badHeader + "it is kept as {aside}", "damaged"},
        {"a bad page, a store at the name", true, Left::BadPage, false, otherGame, badPage + "it is kept as {aside}",
         "damaged"},
        {"a bad page, nothing at the name, a run that only reads", false, Left::BadPage, true, std::nullopt,
         badPage + "this run only reads, so it is left there", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string newStore = folder.file(StoreFiles::kNewStoreName);
        if (c.storeAtName) {
            ASSERT_TRUE(storeAGame(folder.path(), otherGame));
        }
        {
            TempFolder maker;
            ASSERT_TRUE(storeAGame(maker.path(), thisGame));
            fs::rename(store(maker), newStore);
        }
        if (c.left == Left::HalfWritten) {
            auto db = Database::open(newStore, false);
            ASSERT_TRUE(db && db->execute("DELETE FROM GameState"));
            db.reset();
            leaveAHotJournal(newStore, "INSERT INTO GameState (moves) VALUES ('" + std::string(20000, 'x') + "')");
        }
        if (c.left == Left::BadHeader || c.left == Left::BadPage) {
            // The header's first bytes, or the page of the store's one record (its second page).
            const int pageSize = static_cast<int>(scalar(newStore, "PRAGMA page_size"));
            ASSERT_EQ(scalar(newStore, "SELECT rootpage FROM sqlite_master WHERE name = 'GameState'"), 2);
            const platform::OwnedFd fd(::open(newStore.c_str(), O_WRONLY | O_CLOEXEC));
            const std::string damage = c.left == Left::BadHeader ? std::string("not a store at all")
                                                                 : std::string(static_cast<size_t>(pageSize), '\xff');
            ASSERT_EQ(::pwrite(fd.get(), damage.data(), damage.size(), c.left == Left::BadHeader ? 0 : pageSize),
                      static_cast<ssize_t>(damage.size()));
        }
        const std::string bytes = bytesOf(newStore);
        platform::LogCapture log;
        platform::Folders::setDataWritable(!c.readingRun);
        {
            DataManager next(folder.path());
            const auto loaded = next.loadGameState();
            EXPECT_EQ(loaded ? loaded->moves() : std::nullopt, c.shown);
        }
        platform::Folders::setDataWritable(true);
        const auto aside =
            c.tag ? entriesStartingWith(folder.path(), std::string("Checkers.sqlite.") + c.tag + "-") : std::vector<std::string>{};
        EXPECT_EQ(aside.size(), c.tag ? 1u : 0u);
        const std::string asidePath = aside.empty() ? "(none)" : folder.file(aside[0]);
        if (!aside.empty() && c.left == Left::Whole) {
            EXPECT_EQ(storedMoves(asidePath), thisGame);
        } else if (!aside.empty()) {
            EXPECT_EQ(bytesOf(asidePath), bytes) << "what is kept aside was changed";
        }
        const auto expected = c.line.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{replaced(
                                                   c.line, {{"{new}", newStore}, {"{aside}", asidePath}})};
        EXPECT_EQ(log.lines(), expected);
        if (c.readingRun) {
            EXPECT_EQ(bytesOf(newStore), bytes);
        } else {
            EXPECT_FALSE(fs::exists(newStore));
            EXPECT_FALSE(fs::exists(newStore + "-journal"));
        }
    }
}
