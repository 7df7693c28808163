#include "platform/data/Database.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/TempFolder.h"

using namespace platform;

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::open(temp.file("test.sqlite"), true);
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, d REAL, s TEXT)"));
    }
    int64_t count() {
        auto s = db->prepare("SELECT count(*) FROM t");
        return s && s->step() == Statement::Step::Row ? s->int64At(0) : -1;
    }

    TempFolder temp;
    std::unique_ptr<Database> db;
};

TEST_F(DatabaseTest, BoundValuesRoundTripAndNeverBecomeSql) {
    auto insert = db->prepare("INSERT INTO t (n, d, s) VALUES (?1, ?2, ?3)");
    ASSERT_NE(insert, nullptr);
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(insert->bind(1, int64_t{-7}) && insert->bind(2, 0.25) && insert->bind(3, hostile));
    ASSERT_TRUE(insert->run());
    insert->reset();
    ASSERT_TRUE(insert->bind(1, std::optional<int64_t>{}) && insert->bind(2, std::optional<double>{}) &&
                insert->bind(3, std::optional<std::string>{}));
    ASSERT_TRUE(insert->run());
    EXPECT_EQ(db->lastInsertRowId(), 2);

    auto select = db->prepare("SELECT n, d, s FROM t ORDER BY id");
    ASSERT_EQ(select->step(), Statement::Step::Row);
    EXPECT_EQ(select->int64At(0), -7);
    EXPECT_DOUBLE_EQ(select->doubleAt(1), 0.25);
    EXPECT_EQ(select->textAt(2), hostile);
    ASSERT_EQ(select->step(), Statement::Step::Row);
    EXPECT_EQ(select->optionalInt64At(0), std::nullopt);
    EXPECT_EQ(select->optionalDoubleAt(1), std::nullopt);
    EXPECT_EQ(select->optionalTextAt(2), std::nullopt);
    EXPECT_EQ(select->step(), Statement::Step::Done);
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBackAsAWhole) {
    {
        Transaction tx(*db);
        ASSERT_TRUE(tx.active());
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (1)"));
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (2)"));
        // Leaving the scope without commit rolls both back.
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(*db);
        ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (3)"));
        EXPECT_TRUE(tx.commit());
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DatabaseTest, SchemaQueriesAndErrors) {
    EXPECT_EQ(db->userVersion(), 0);
    EXPECT_TRUE(db->setUserVersion(3));
    EXPECT_EQ(db->userVersion(), 3);
    EXPECT_TRUE(db->hasColumn("t", "s"));
    EXPECT_FALSE(db->hasColumn("t", "missing"));
    EXPECT_TRUE(db->isIntact());
    EXPECT_EQ(db->prepare("SELEKT nonsense"), nullptr);
    EXPECT_FALSE(db->lastError().empty());
}

TEST(DatabaseOpen, FailsCleanlyWhereNoFileCanBe) {
    TempFolder temp;
    std::string error;
    EXPECT_EQ(Database::open(temp.file("missing.sqlite"), false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Database::open(temp.file("no/folder/x.sqlite"), true), nullptr);

    temp.write("garbage.sqlite", std::string(4096, 'g'));
    auto db = Database::open(temp.file("garbage.sqlite"), true);
    // SQLite opens lazily; the damage shows at the first read.
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->isIntact());
}

// A store opened through its folder's descriptor stays in that folder with its journal, whatever
// the folder's path leads to later: SQLite must not turn the name into the path it reads then.
TEST(DatabaseOpen, AStoreOpenedThroughItsFoldersDescriptorStaysInThatFolder) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string folder = temp.file("data"), moved = temp.file("moved");
    fs::create_directories(folder);
    const OwnedFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir);
    auto db = Database::open(Folders::throughDescriptor(dir.get(), "store.sqlite"), true);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->execute("CREATE TABLE t (n INTEGER)"));
    fs::rename(folder, moved);
    fs::create_directories(folder);
    ASSERT_TRUE(db->begin());
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(fs::exists(moved + "/store.sqlite-journal"));
    EXPECT_TRUE(fs::is_empty(folder));
    ASSERT_TRUE(db->commit());
    EXPECT_TRUE(fs::is_empty(folder));
    db.reset();
    auto reopened = Database::open(moved + "/store.sqlite", false);
    ASSERT_NE(reopened, nullptr);
    auto count = reopened->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count && count->step() == Statement::Step::Row);
    EXPECT_EQ(count->int64At(0), 1);
}

// A name opened through its folder's descriptor is never a link followed: a link there, within the
// folder, to a path elsewhere or to nothing, fails the open as trouble that is not the file's own,
// and nothing is read, written or made where it leads.
TEST(DatabaseOpen, ALinkAtANameOpenedThroughItsFoldersDescriptorIsNeverFollowed) {
    namespace fs = std::filesystem;
    for (const char* leadsTo : {"kept/real.sqlite", "absolute", "kept/missing.sqlite"}) {
        SCOPED_TRACE(leadsTo);
        TempFolder temp;
        const std::string folder = temp.file("data");
        fs::create_directories(folder + "/kept");
        {
            auto real = Database::open(folder + "/kept/real.sqlite", true);
            ASSERT_TRUE(real && real->execute("CREATE TABLE t (n INTEGER)"));
        }
        const std::string bytes = Folder(folder).read("kept/real.sqlite");
        const std::string target = std::string(leadsTo) == "absolute" ? folder + "/kept/real.sqlite" : leadsTo;
        fs::create_symlink(target, folder + "/store.sqlite");
        const OwnedFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dir);
        for (bool create : {false, true}) {
            std::string error;
            Database::Failure failure = Database::Failure::None;
            auto db = Database::open(Folders::throughDescriptor(dir.get(), "store.sqlite"), create, &error, &failure);
            EXPECT_EQ(db, nullptr);
            EXPECT_EQ(failure, Database::Failure::Unwritable) << error;
        }
        EXPECT_EQ(Folder(folder).read("kept/real.sqlite"), bytes);
        EXPECT_FALSE(fs::exists(folder + "/kept/missing.sqlite"));
        EXPECT_FALSE(fs::exists(folder + "/kept/real.sqlite-journal"));
        EXPECT_TRUE(fs::is_symlink(folder + "/store.sqlite"));
    }
}

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// What the game asks of an open file beyond SQL: whether another connection (here or in another
// program) has committed to it since, also through a write-ahead log, which leaves the header's
// change counter as it was; whether it is still the file at its name; and the user version in its
// header, read without SQLite reading the file, so a hot journal beside it stays as it is.
TEST_F(DatabaseTest, TheFileIsToldAboutThroughTheConnection) {
    const std::string path = temp.file("test.sqlite");
    const auto first = db->dataVersion();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(db->execute("INSERT INTO t (n) VALUES (1)"));
    EXPECT_EQ(db->dataVersion(), first) << "its own commit";
    auto other = Database::open(path, false);
    ASSERT_TRUE(other && other->execute("INSERT INTO t (n) VALUES (2)"));
    const auto second = db->dataVersion();
    EXPECT_NE(second, first) << "another connection's commit";
    ASSERT_TRUE(other->execute("PRAGMA journal_mode = WAL"));
    EXPECT_NE(db->dataVersion(), second) << "turned to write-ahead mode";
    const auto third = db->dataVersion();
    const std::string header = bytesOf(path).substr(0, 100);
    ASSERT_TRUE(other->execute("INSERT INTO t (n) VALUES (3)"));
    EXPECT_EQ(bytesOf(path).substr(0, 100), header) << "a logged commit moved the header";
    EXPECT_NE(db->dataVersion(), third) << "a commit that stays in the log";

    EXPECT_TRUE(db->isAtItsName());
    temp.write("other.sqlite", "");
    std::filesystem::rename(temp.file("other.sqlite"), path);
    EXPECT_FALSE(db->isAtItsName());
}

TEST(DatabaseFile, TheHeaderUserVersionIsReadWithoutRollingBackAHotJournal) {
    TempFolder temp;
    const std::string path = temp.file("store.sqlite");
    {
        auto db = Database::open(path, true);
        ASSERT_TRUE(db && db->execute("CREATE TABLE t (s TEXT)") && db->setUserVersion(7));
        ASSERT_TRUE(db->execute("INSERT INTO t VALUES ('kept')"));
        EXPECT_EQ(db->headerUserVersion(), 7);
    }
    // A writer killed half-way: the file holds pages of its transaction, and the journal what
    // they were.
    std::string crashed;
    std::string journal;
    {
        auto db = Database::open(path, false);
        ASSERT_TRUE(db->execute("PRAGMA cache_size = 1") && db->execute("BEGIN"));
        ASSERT_TRUE(db->execute("UPDATE t SET s = '" + std::string(20000, 'x') + "'"));
        ASSERT_TRUE(db->setUserVersion(9));
        crashed = bytesOf(path);
        journal = bytesOf(path + "-journal");
    }
    temp.write("store.sqlite", crashed);
    temp.write("store.sqlite-journal", journal);
    auto db = Database::open(path, false);
    ASSERT_NE(db, nullptr);
    const auto version = db->headerUserVersion();
    EXPECT_TRUE(version == 7 || version == 9);
    EXPECT_EQ(bytesOf(path + "-journal"), journal);
    EXPECT_EQ(bytesOf(path), crashed);
    EXPECT_EQ(db->userVersion(), 7);  // SQLite's own read rolls it back
    temp.write("empty.sqlite", "");
    EXPECT_EQ(Database::open(temp.file("empty.sqlite"), false)->headerUserVersion(), 0);
    temp.write("text.sqlite", std::string(200, 't'));
    EXPECT_EQ(Database::open(temp.file("text.sqlite"), false)->headerUserVersion(), std::nullopt);
}

// A file in write-ahead mode goes back to a rollback journal with its log folded in; one in that
// mode already is left as it is.
TEST(DatabaseFile, LeavingWriteAheadModeFoldsTheLogIn) {
    TempFolder temp;
    const std::string path = temp.file("store.sqlite");
    {
        auto writer = Database::open(temp.file("live.sqlite"), true);
        ASSERT_TRUE(writer && writer->execute("PRAGMA journal_mode = WAL") &&
                    writer->execute("CREATE TABLE t (n INTEGER)") && writer->execute("INSERT INTO t VALUES (1)"));
        // The files as a kill leaves them: the commits are in the log alone.
        temp.write("store.sqlite", temp.read("live.sqlite"));
        temp.write("store.sqlite-wal", temp.read("live.sqlite-wal"));
    }
    auto db = Database::open(path, false);
    ASSERT_NE(db, nullptr);
    std::string why;
    EXPECT_EQ(db->leaveWriteAheadMode(&why), Database::Failure::None) << why;
    EXPECT_EQ(bytesOf(path)[18], 1);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    auto count = db->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count && count->step() == Statement::Step::Row);
    EXPECT_EQ(count->int64At(0), 1);
    EXPECT_EQ(db->leaveWriteAheadMode(&why), Database::Failure::None) << why;
}
